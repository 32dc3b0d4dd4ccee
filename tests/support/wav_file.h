#pragma once
// 16-bit PCM WAV files for the real player, with a header that may be made to lie.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

struct WavFormat {
  uint16_t channels;
  uint32_t rate;
  // The header's byte-rate and block-align fields, when they are to disagree with the format.
  std::optional<uint32_t> byte_rate = std::nullopt;
  std::optional<uint16_t> block_align = std::nullopt;
};

// The output device's own format: the disk driver's file holds a clip's samples unchanged.
inline constexpr WavFormat kDeviceFormat{2, 44100};

// A WAV file of `samples` (interleaved by channel). `riff_size` and `data_size` replace the
// sizes in its header when given (a recorder stopped mid-way leaves 0xFFFFFFFF); a `junk_bytes`
// chunk of that many bytes (even) comes before the data.
inline void WriteWav(const std::string& path, const WavFormat& f,
                     const std::vector<int16_t>& samples,
                     std::optional<uint32_t> riff_size = std::nullopt,
                     std::optional<uint32_t> data_size = std::nullopt, uint32_t junk_bytes = 0) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t block = f.channels * 2u;
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  const uint32_t junk_chunk = junk_bytes ? 8 + junk_bytes : 0;
  out.write("RIFF", 4);
  u32(riff_size.value_or(36 + junk_chunk + data_bytes));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(f.channels);
  u32(f.rate);
  u32(f.byte_rate.value_or(f.rate * block));
  u16(f.block_align.value_or(static_cast<uint16_t>(block)));
  u16(16);
  if (junk_bytes) {
    out.write("JUNK", 4);
    u32(junk_bytes);
    out.write(std::string(junk_bytes, 'x').data(), junk_bytes);
  }
  out.write("data", 4);
  u32(data_size.value_or(data_bytes));
  out.write(reinterpret_cast<const char*>(samples.data()), data_bytes);
}

// `seconds` of silence, as whole frames.
inline void WriteWav(const std::string& path, const WavFormat& f, double seconds,
                     std::optional<uint32_t> riff_size = std::nullopt,
                     std::optional<uint32_t> data_size = std::nullopt, uint32_t junk_bytes = 0) {
  const auto frames = static_cast<uint32_t>(seconds * f.rate);
  WriteWav(path, f, std::vector<int16_t>(std::size_t{frames} * f.channels), riff_size, data_size,
           junk_bytes);
}

// `seconds` of noise in the device's format, the same for the same `seed`: a stretch of it
// found in the output is this clip's and no other sound's.
inline std::vector<int16_t> NoiseSamples(double seconds, uint32_t seed = 12345) {
  std::vector<int16_t> samples(static_cast<std::size_t>(seconds * kDeviceFormat.rate) *
                               kDeviceFormat.channels);
  uint32_t state = seed;
  for (auto& s : samples) {
    state = state * 1103515245u + 12345u;
    s = static_cast<int16_t>(static_cast<int32_t>((state >> 16) & 0x3fff) - 0x2000);
  }
  return samples;
}

}  // namespace vexo
