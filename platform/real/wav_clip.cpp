#include "platform/real/wav_clip.h"

#include <SDL_mixer.h>

#include <climits>
#include <cstring>

#include "platform/real/clip_stream.h"

namespace vexo {
namespace {

constexpr int kMostChunks = 1000;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t Le32(const unsigned char* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLe16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void PutLe32(std::string& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// The format chunk's body of `length` bytes at `at`; nothing for a format the decoder does not
// play.
std::optional<WavClip> ReadFormat(int fd, int64_t at, uint32_t length) {
  unsigned char body[40];
  if (length < 16 || ReadAt(fd, at, body, 16) != 16) return std::nullopt;
  uint32_t format = Le16(body);
  if (format == 0xFFFE) {  // extensible: the sub-format's GUID begins with the format's code
    if (length < 40 || ReadAt(fd, at + 16, body + 16, 24) != 24) return std::nullopt;
    format = Le32(body + 24);
  }
  WavClip clip{};
  clip.channels = Le16(body + 2);
  clip.sample_rate = Le32(body + 4);
  clip.sample_bits = Le16(body + 14);
  if (format != 1 && format != 3 && format != 6 && format != 7) return std::nullopt;
  clip.format = static_cast<uint16_t>(format);
  // The decoder keeps 8 bits of the channel count and takes the rate as an int, and it divides
  // by the rate times the frame's bytes, which must be an int too.
  if (clip.channels < 1 || clip.channels > 255) return std::nullopt;
  if (clip.sample_bits < 8 || clip.sample_bits > 64 || clip.sample_bits % 8 != 0) {
    return std::nullopt;
  }
  const int64_t frame = int64_t{clip.channels} * (clip.sample_bits / 8);
  if (clip.sample_rate < 1 || clip.sample_rate > INT_MAX / frame) return std::nullopt;
  return clip;
}

// Whether a chunk can begin at `at`: its 8 bytes lie in the file, its id is printable ASCII and
// its body ends within the file (a data chunk may run on past the end, as an unfinished
// recording's does).
bool HoldsAChunk(int fd, int64_t at, int64_t size) {
  unsigned char chunk[8];
  if (at + 8 > size || ReadAt(fd, at, chunk, 8) != 8) return false;
  for (int i = 0; i < 4; ++i) {
    if (chunk[i] < 0x20 || chunk[i] > 0x7E) return false;
  }
  return std::memcmp(chunk, "data", 4) == 0 || at + 8 + int64_t{Le32(chunk + 4)} <= size;
}

}  // namespace

std::optional<WavClip> ReadWavClip(int fd, int64_t size) {
  unsigned char head[12];
  if (ReadAt(fd, 0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::optional<WavClip> clip;  // from the first format chunk
  bool format_seen = false;
  int64_t data_at = -1, data_bytes = 0;  // of the first data chunk
  int64_t at = 12;
  for (int chunks = 0; !(format_seen && data_at >= 0); ++chunks) {
    if (chunks == kMostChunks || at + 8 > size) return std::nullopt;
    unsigned char chunk[8];
    if (ReadAt(fd, at, chunk, 8) != 8) return std::nullopt;
    const uint32_t length = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !format_seen) {
      format_seen = true;
      clip = ReadFormat(fd, at + 8, length);
    } else if (std::memcmp(chunk, "data", 4) == 0 && data_at < 0) {
      data_at = at + 8;
      // A recording that was never finished claims more than the file holds (0xFFFFFFFF).
      data_bytes = std::min<int64_t>(length, size - data_at);
    }
    // Chunks are padded to an even length, but some writers leave an odd one unpadded: where no
    // chunk can begin after the pad byte and one can right after the body, the file goes on there.
    const int64_t unpadded = at + 8 + int64_t{length};
    at = unpadded + (length & 1);
    if (at != unpadded && !HoldsAChunk(fd, at, size) && HoldsAChunk(fd, unpadded, size)) {
      at = unpadded;
    }
  }
  if (!clip) return std::nullopt;
  const int64_t frame = int64_t{clip->channels} * (clip->sample_bits / 8);
  clip->data_at = data_at;
  clip->data_bytes = data_bytes - data_bytes % frame;
  if (clip->data_bytes == 0) return std::nullopt;
  return clip;
}

std::string WavClipHeader(const WavClip& clip) {
  const uint32_t frame = uint32_t{clip.channels} * (clip.sample_bits / 8u);
  const auto data = static_cast<uint32_t>(clip.data_bytes);
  std::string out = "RIFF";
  PutLe32(out, 36 + data);
  out += "WAVEfmt ";
  PutLe32(out, 16);
  PutLe16(out, clip.format);
  PutLe16(out, clip.channels);
  PutLe32(out, clip.sample_rate);
  PutLe32(out, clip.sample_rate * frame);
  PutLe16(out, frame);
  PutLe16(out, clip.sample_bits);
  out += "data";
  PutLe32(out, data);
  return out;
}

bool GoesToTheWavDecoder(int type, const unsigned char* head12) {
  if (type == MUS_WAV) return true;
  if (type != MUS_NONE) return false;
  return (std::memcmp(head12, "RIFF", 4) == 0 && std::memcmp(head12 + 8, "WAVE", 4) == 0) ||
         std::memcmp(head12, "FORM", 4) == 0;
}

}  // namespace vexo
