// The one media player on an SDL2_mixer music stream: one stream is one player, so opening a
// clip ends the one before. Every SDL call happens on the window thread; the mixer's own audio
// thread only reads the stream (the clip's file, through ClipStream) and, when a clip has played
// to its end, posts that news to the window thread.
#include <SDL.h>
#include <SDL_mixer.h>
#include <strings.h>
#include <unistd.h>

#include <QObject>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/gbk.h"
#include "common/regular_file.h"
#include "platform/real/backends.h"
#include "platform/real/clip_stream.h"
#include "platform/real/quiet_alsa.h"
#include "platform/real/wav_clip.h"

namespace vexo {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 2048;
// More than any clip holds; a bigger file is no clip, and the decoder is not given it.
constexpr int64_t kLargestClipBytes = int64_t{200} << 20;

// The decoder the file's extension names, as SDL_mixer's own loader by file name picks it;
// MUS_NONE lets SDL_mixer tell from the data.
Mix_MusicType DecoderByExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return MUS_NONE;
  const char* ext = path.c_str() + dot + 1;
  const struct {
    const char* ext;
    Mix_MusicType type;
  } table[] = {{"wav", MUS_WAV},  {"mid", MUS_MID},   {"midi", MUS_MID},  {"kar", MUS_MID},
               {"ogg", MUS_OGG},  {"opus", MUS_OPUS}, {"flac", MUS_FLAC}, {"mpg", MUS_MP3},
               {"mpeg", MUS_MP3}, {"mp3", MUS_MP3},   {"mad", MUS_MP3}};
  for (const auto& t : table) {
    if (strcasecmp(ext, t.ext) == 0) return t.type;
  }
  return MUS_NONE;
}

// Seconds of sound rounded up to whole seconds, so that a wait of this length never cuts the
// clip off; a microsecond of slack keeps an exact whole second from becoming the next one.
int32_t WholeSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  const double whole = std::ceil(seconds - 1e-6);
  return whole >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(whole);
}

class SdlMediaPlayer;
// The player whose clips the mixer reports the end of; SDL_mixer has one music stream, and so
// one player at a time.
std::atomic<SdlMediaPlayer*> hooked_player{nullptr};

class SdlMediaPlayer final : public MediaPlayer {
 public:
  SdlMediaPlayer() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
  }

  ~SdlMediaPlayer() override {
    Close();
    if (device_open_) {
      SdlMediaPlayer* self = this;
      if (hooked_player.compare_exchange_strong(self, nullptr)) {
        Mix_HookMusicFinished(nullptr);  // under the mixer's lock: no hook runs after it
      }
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
    const std::string path = GbkToUtf8(gbk_path);
    const std::optional<OpenedFile> file = OpenRegularFile(path, kLargestClipBytes);
    if (!file) return;
    Mix_MusicType type = DecoderByExtension(path);
    unsigned char head[12] = {};
    ReadAt(file->fd, 0, head, sizeof head);
    SDL_RWops* stream = nullptr;
    if (GoesToTheWavDecoder(type, head)) {
      // The WAV decoder reads only a header of ours; what we cannot read plays as a clip that
      // does not open.
      const std::optional<WavClip> wav = ReadWavClip(file->fd, file->size);
      if (!wav) {
        ::close(file->fd);
        return;
      }
      stream = ClipStream(file->fd, wav->data_bytes, WavClipHeader(*wav), wav->data_at);
      type = MUS_WAV;
    } else {
      stream = ClipStream(file->fd, file->size);
    }
    if (!stream) return;
    music_ = Mix_LoadMUSType_RW(stream, type, 1);  // closes the stream
  }

  std::shared_ptr<const ClipEnd> Play() override {
    Finish();
    auto end = std::make_shared<ClipEnd>();
    if (!music_) return end;
    if (Mix_PlayMusic(music_, 1) != 0) {
      end->sound_seconds = 0;  // it does not play
      return end;
    }
    sounding_ = end;
    started_ = std::chrono::steady_clock::now();
    return end;
  }

  int32_t LengthSeconds() override { return music_ ? WholeSeconds(Mix_MusicDuration(music_)) : 0; }

  void Stop() override {
    Finish();
    if (device_open_) Mix_HaltMusic();
  }

  // On the window thread, after the mixer's news of a clip's end, and before the player halts
  // its clip: a clip that no longer sounds though nothing halted it has played to its end, and
  // the decoder's position there is the length of the sound it really held.
  void NoteEnd() {
    if (!sounding_ || Mix_PlayingMusic()) return;
    double seconds = Mix_GetMusicPosition(music_);
    if (seconds < 0) {  // a decoder that cannot tell: the time it sounded
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    sounding_->sound_seconds = WholeSeconds(seconds);
    sounding_.reset();
  }

 private:
  static void SDLCALL OnMusicFinished() {
    // On the mixer's audio thread (or inside Mix_HaltMusic); the news goes to the window thread.
    SdlMediaPlayer* player = hooked_player;
    if (!player) return;
    QMetaObject::invokeMethod(
        &player->news_, [player] { player->NoteEnd(); }, Qt::QueuedConnection);
  }

  bool OpenDevice() {
    if (device_open_) return true;
    {
      // Each try without a device would print a screenful of ALSA errors; we say it once.
      const QuietAlsaErrors quiet;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames) == 0) {
          device_open_ = true;
          hooked_player = this;
          Mix_HookMusicFinished(&OnMusicFinished);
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

  // The play that sounded is over: one that ended by itself says so, any other stays untold.
  void Finish() {
    NoteEnd();
    sounding_.reset();
  }

  void Close() {
    Finish();
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }

  bool device_open_ = false;
  bool told_no_device_ = false;
  Mix_Music* music_ = nullptr;
  std::shared_ptr<ClipEnd> sounding_;  // of the play that sounds
  std::chrono::steady_clock::time_point started_;
  QObject news_;  // the window thread's receiver of the mixer's news; its posts die with it
};

}  // namespace

std::unique_ptr<MediaPlayer> MakeSdlMediaPlayer() { return std::make_unique<SdlMediaPlayer>(); }

}  // namespace vexo
