// What the real SDL player is given to decode: only regular files of a clip's size, and a WAV
// header's claim is held against the sound its file really holds. A path that would hang the
// player is opened in a child process, which the test ends when it neither finishes in time nor
// stays within a clip's memory, so a hang fails the test instead of blocking it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/gbk.h"
#include "platform/real/backends.h"
#include "support/child_process.h"
#include "support/wav_file.h"

namespace vexo {
namespace {

constexpr int64_t kLargestClipBytes = int64_t{200} << 20;

// A WAV file of `bytes` bytes in all whose header is true to it; sparse, so it costs no disk.
void WriteSparseWav(const std::string& path, int64_t bytes) {
  const auto data = static_cast<uint32_t>(bytes - 44);
  WriteWav(path, {2, 44100}, 0, 36 + data, data);
  ASSERT_EQ(truncate(path.c_str(), bytes), 0);
}

class MediaFileLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  std::string File(const char* name) const { return dir_.filePath(name).toStdString(); }

  QTemporaryDir dir_;
};

// Opens `path`, then a 2-second clip, in a child process, and expects the lengths of nothing and
// of the clip. Fails (and ends the child) when the child takes longer than `deadline_ms` or
// grows beyond any clip's memory.
void ExpectOpensNothingAndGoesOn(const std::string& path, const std::string& next_clip,
                                 int deadline_ms = kDeadlineMs) {
  const ChildOutcome child = RunInChild(
      [&] {
        auto player = MakeSdlMediaPlayer();
        player->Open(path);
        player->Play();
        const int32_t first = player->LengthSeconds();
        player->Stop();
        player->Open(next_clip);
        return std::to_string(first) + " " + std::to_string(player->LengthSeconds());
      },
      deadline_ms);
  ASSERT_TRUE(child.failure.empty()) << "opening " << path << " " << child.failure;
  int32_t lengths[2] = {-1, -1};
  ASSERT_TRUE(std::istringstream(child.told) >> lengths[0] >> lengths[1]) << path;
  EXPECT_EQ(lengths[0], 0) << path << " must play nothing";
  EXPECT_EQ(lengths[1], 2) << "the clip after " << path;
}

TEST_F(MediaFileLimitsTest, WhatIsNoRegularFileOfAClipsSizePlaysNothingAndTheNextClipPlays) {
  const std::string next = File("next.wav");
  WriteWav(next, {2, 44100}, 2);
  const std::string fifo = File("fifo.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string urandom = File("urandom.wav");
  ASSERT_EQ(symlink("/dev/urandom", urandom.c_str()), 0);
  const std::string too_big = File("too_big.wav");
  WriteSparseWav(too_big, kLargestClipBytes + 1);
  for (const std::string& path : {fifo, std::string("/dev/zero"), urandom, too_big}) {
    ExpectOpensNothingAndGoesOn(path, next);
  }
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A WAV format that gives no bytes a second (no channels, no sample rate) has no sound to play,
// finished or not: it plays as a clip that does not open (SDL_mixer would divide by its zero
// channels).
TEST_F(MediaFileLimitsTest, AWavFormatThatGivesNoRatePlaysNothingAndTheNextClipPlays) {
  const std::string next = File("next.wav");
  WriteWav(next, {2, 44100}, 2);
  constexpr uint32_t kData = 264600;  // written as zeros after the header
  const struct {
    const char* name;
    WavFormat format;
    uint32_t riff_size, data_size;
  } cases[] = {
      {"no_channels.wav", {0, 44100, 176400, 4}, 36 + kData, kData},
      {"no_channels_unfinished.wav", {0, 44100, 176400, 4}, 0xFFFFFFFF, 0xFFFFFFFF},
      {"no_sample_rate_unfinished.wav", {2, 0, 176400}, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    const std::string path = File(c.name);
    WriteWav(path, c.format, 0, c.riff_size, c.data_size);
    ASSERT_EQ(truncate(path.c_str(), 44 + kData), 0);
    ExpectOpensNothingAndGoesOn(path, next);
  }
}

TEST_F(MediaFileLimitsTest, AClipOfTheLargestSizePlays) {
  const std::string path = File("largest.wav");
  WriteSparseWav(path, kLargestClipBytes);
  auto player = MakeSdlMediaPlayer();
  player->Open(path);
  // (200 MiB - 44 header bytes) / 176,400 bytes a second = 1188.8 s.
  EXPECT_EQ(player->LengthSeconds(), 1189);
}

// A WAV header may claim more sound than its file holds; the length is that of the sound
// present. A header true to its file keeps the length its sound has.
TEST_F(MediaFileLimitsTest, AWavLastsAsLongAsTheSoundItsFileHolds) {
  const struct {
    const char* name;
    WavFormat format;
    double seconds;
    std::optional<uint32_t> riff_size, data_size;
    uint32_t junk_bytes;
    int32_t length;
  } cases[] = {
      {"true 1.5 s", {2, 44100}, 1.5, {}, {}, 0, 2},
      {"true 2 s", {2, 44100}, 2, {}, {}, 0, 2},
      {"true 2.7 s, 8 kHz mono", {1, 8000}, 2.7, {}, {}, 0, 3},
      {"true 1.5 s after a junk chunk", {2, 44100}, 1.5, {}, {}, 8, 2},
      {"unfinished 1.5 s", {2, 44100}, 1.5, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2},
      {"unfinished 1.5 s, 8 kHz mono", {1, 8000}, 1.5, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2},
      {"unfinished 3 s after a junk chunk", {2, 44100}, 3, 0xFFFFFFFF, 0xFFFFFFFF, 8, 3},
      {"claims 10 s, holds 1.5 s", {2, 44100}, 1.5, {}, 10 * 176400, 0, 2},
      // The decoder plays the sample rate times the frame's bytes a second; the header's
      // byte-rate and block-align fields, which it does not read, do not change the length.
      {"unfinished 1.5 s, byte rate 0", {2, 44100, 0}, 1.5, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2},
      {"unfinished 1.5 s, byte rate 1", {2, 44100, 1}, 1.5, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2},
      {"unfinished 1.5 s, byte rate doubled",
       {2, 44100, 352800},
       1.5,
       0xFFFFFFFF,
       0xFFFFFFFF,
       0,
       2},
      {"unfinished 3 s, byte rate halved", {2, 44100, 88200}, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0, 3},
      {"unfinished 1.5 s, block align 8", {2, 44100, {}, 8}, 1.5, 0xFFFFFFFF, 0xFFFFFFFF, 0, 2},
      {"true 1.5 s, byte rate 0", {2, 44100, 0}, 1.5, {}, {}, 0, 2},
  };
  auto player = MakeSdlMediaPlayer();
  for (const auto& c : cases) {
    const std::string path = File("clip.wav");
    WriteWav(path, c.format, c.seconds, c.riff_size, c.data_size, c.junk_bytes);
    player->Open(Utf8ToGbk(path));
    EXPECT_EQ(player->LengthSeconds(), c.length) << c.name;
  }
}

}  // namespace
}  // namespace vexo
