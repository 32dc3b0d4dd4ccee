// The one media player on an SDL2_mixer music stream: one stream is one player, so opening a
// clip ends the one before. Every SDL call happens on the window thread; the mixer's own audio
// thread only reads the stream (the clip's file, through ClipStream), and no callback touches
// anything else of ours.
#include <SDL.h>
#include <SDL_mixer.h>
#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/gbk.h"
#include "common/regular_file.h"
#include "platform/real/backends.h"
#include "platform/real/clip_stream.h"
#include "platform/real/quiet_alsa.h"

namespace vexo {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 2048;
// More than any clip holds; a bigger file is no clip, and the decoder is not given it.
constexpr int64_t kLargestClipBytes = int64_t{200} << 20;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t Le32(const unsigned char* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// What a WAV file's header tells of the sound its decoder will play. SDL_mixer's WAV decoder
// plays PCM, IEEE float, A-law and mu-law samples (also in the extensible format's header), the
// sample rate times the bytes of one frame (a whole-byte sample per channel) a second; the
// header's byte-rate and block-align fields, which it does not read, may say anything. A format
// it does not play tells nothing: the decoder refuses it, or another one (by the extension)
// plays the file.
struct WavSound {
  // The format gives no bytes a second (no channels, no sample rate): there is no sound to
  // play, and SDL_mixer would divide by the zero channels.
  bool none = false;
  // The seconds of sound present when the data chunk claims more bytes than the file holds (a
  // recording that was never finished leaves 0xFFFFFFFF there).
  std::optional<double> unfinished_seconds;
};

// Nothing to tell for a WAV file true to its size with a format that plays, nor for any other
// file.
WavSound SoundOfWav(int fd, int64_t size) {
  unsigned char head[12];
  if (ReadAt(fd, 0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    return {};
  }
  std::optional<int64_t> bytes_per_second;  // of the last format chunk
  std::optional<int64_t> present;           // bytes of a data chunk that claims more
  int64_t at = 12;
  for (int chunks = 0; chunks < 1000 && at + 8 <= size; ++chunks) {
    unsigned char chunk[16];
    if (ReadAt(fd, at, chunk, 8) != 8) break;
    const int64_t length = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
      if (ReadAt(fd, at + 8, chunk, 16) != 16) break;
      const uint16_t code = Le16(chunk);
      if (code != 1 && code != 3 && code != 6 && code != 7 && code != 0xFFFE) return {};
      const int64_t channels = Le16(chunk + 2), sample_rate = Le32(chunk + 4),
                    sample_bytes = Le16(chunk + 14) / 8;
      bytes_per_second = sample_rate * channels * sample_bytes;
    } else if (std::memcmp(chunk, "data", 4) == 0 && size - (at + 8) < length) {
      present = size - (at + 8);
      break;  // it reaches to the file's end
    }
    at += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  // Without a format chunk the decoder refuses the file itself.
  if (!bytes_per_second) return {};
  if (*bytes_per_second == 0) return {true, std::nullopt};
  if (!present) return {};
  return {false, static_cast<double>(*present) / *bytes_per_second};
}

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
    const std::string path = GbkToUtf8(gbk_path);
    const std::optional<OpenedFile> file = OpenRegularFile(path, kLargestClipBytes);
    if (!file) return;
    const WavSound wav = SoundOfWav(file->fd, file->size);
    if (wav.none) {  // plays as a clip that does not open
      ::close(file->fd);
      return;
    }
    SDL_RWops* stream = ClipStream(file->fd, file->size);
    if (!stream) return;
    music_ = Mix_LoadMUSType_RW(stream, DecoderByExtension(path), 1);  // closes the stream
    if (music_) sound_seconds_ = wav.unfinished_seconds;
  }

  void Play() override {
    if (music_) Mix_PlayMusic(music_, 1);
  }

  int32_t LengthSeconds() override {
    if (!music_) return 0;
    double seconds = Mix_MusicDuration(music_);
    // A header may claim more than its file holds; the clip lasts as long as its sound.
    if (sound_seconds_ && *sound_seconds_ < seconds) seconds = *sound_seconds_;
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
    sound_seconds_.reset();
  }

  bool device_open_ = false;
  bool told_no_device_ = false;
  Mix_Music* music_ = nullptr;
  std::optional<double> sound_seconds_;  // of an unfinished WAV file
};

}  // namespace

std::unique_ptr<MediaPlayer> MakeSdlMediaPlayer() { return std::make_unique<SdlMediaPlayer>(); }

}  // namespace vexo
