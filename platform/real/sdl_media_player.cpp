// The one media player on an SDL2_mixer music stream: one stream is one player, so opening a
// clip ends the one before. Every SDL call happens on the window thread; the mixer's own audio
// thread only reads the stream, and no callback touches our state.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>

#include "common/gbk.h"
#include "platform/real/backends.h"
#include "platform/real/quiet_alsa.h"

namespace vexo {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 2048;

class SdlMediaPlayer final : public MediaPlayer {
 public:
  SdlMediaPlayer() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
  }

  ~SdlMediaPlayer() override {
    Close();
    if (device_open_) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mix_Quit();
  }

  void Open(const std::string& gbk_path) override {
    Close();
    // Without an audio device the program runs on silently; each open tries again, so
    // speakers that appear later are used.
    if (!OpenDevice() || gbk_path.empty()) return;
    music_ = Mix_LoadMUS(GbkToUtf8(gbk_path).c_str());
  }

  void Play() override {
    if (music_) Mix_PlayMusic(music_, 1);
  }

  int32_t LengthSeconds() override {
    if (!music_) return 0;
    const double seconds = Mix_MusicDuration(music_);
    if (!(seconds > 0)) return 0;
    // Rounded up, so that a wait of this length never cuts the clip off; a microsecond of
    // slack keeps an exact whole second from becoming the next one.
    const double whole = std::ceil(seconds - 1e-6);
    return whole >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(whole);
  }

  void Stop() override {
    if (device_open_) Mix_HaltMusic();
  }

 private:
  bool OpenDevice() {
    if (device_open_) return true;
    {
      // Each try without a device would print a screenful of ALSA errors; we say it once.
      const QuietAlsaErrors quiet;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames) == 0) {
          device_open_ = true;
        } else {
          SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
      }
    }
    if (!device_open_ && !told_no_device_) {
      std::fprintf(stderr,
                   "vexo: no sound device could be opened (%s); clips stay silent, and each "
                   "clip tries again.\n",
                   SDL_GetError());
      told_no_device_ = true;
    }
    return device_open_;
  }

  void Close() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }

  bool device_open_ = false;
  bool told_no_device_ = false;
  Mix_Music* music_ = nullptr;
};

}  // namespace

std::unique_ptr<MediaPlayer> MakeSdlMediaPlayer() { return std::make_unique<SdlMediaPlayer>(); }

}  // namespace vexo
