#pragma once
// A WAV clip as the program reads it, and the header the decoder is given in its place. SDL_mixer
// reads a WAV header by rules of its own (magic, chunk padding, an empty chunk, the width of the
// channel count), and a header it reads otherwise than we do can make it divide by zero channels
// or play far longer than the file's sound. So the decoder never sees the file's own header: it
// reads one that we write from what we found, followed by the sound we found, and a file that we
// cannot read as a WAV that plays is not given to it at all.
#include <cstdint>
#include <optional>
#include <string>

namespace vexo {

struct WavClip {
  uint16_t format;       // 1 PCM, 3 IEEE float, 6 A-law, 7 mu-law (also from an extensible header)
  uint16_t channels;     // 1 to 255
  uint32_t sample_rate;  // frames a second
  uint16_t sample_bits;  // 8 to 64, whole bytes
  int64_t data_at;       // where its sound starts in the file
  int64_t data_bytes;    // the whole frames of sound present, more than none
};

// Reads the RIFF WAVE file `fd` of `size` bytes: its first format chunk and its first data
// chunk, chunks padded to an even length (or an odd one left unpadded, where only that leads on
// to a chunk), at most 1,000 chunks. Nothing for a file that is no RIFF WAVE, has no sound or a
// format the decoder cannot play, or whose chunks run on further.
std::optional<WavClip> ReadWavClip(int fd, int64_t size);

// The 44-byte header of a plain WAV file that holds `clip`'s format and its sound's bytes.
std::string WavClipHeader(const WavClip& clip);

// Whether SDL_mixer, given the decoder `type` (a Mix_MusicType) by the file name and the file's
// first 12 bytes, hands the file to its WAV decoder: by the name, or, with no name's type
// (MUS_NONE), for a RIFF WAVE or an IFF (AIFF) file.
bool GoesToTheWavDecoder(int type, const unsigned char* head12);

}  // namespace vexo
