// What the real SDL player is given to decode: only regular files of a clip's size, and a WAV
// header's claim is held against the sound its file really holds. A path that would hang the
// player is opened in a child process, which the test ends when it neither finishes in time nor
// stays within a clip's memory, so a hang fails the test instead of blocking it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "common/gbk.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/backends.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/need.h"
#include "support/wav_file.h"
#include "voice/playback.h"
#include "window/main_window.h"

namespace vexo {
namespace {

constexpr int64_t kLargestClipBytes = int64_t{200} << 20;

// A WAV file of `bytes` bytes in all whose header is true to it; sparse, so it costs no disk.
void WriteSparseWav(const std::string& path, int64_t bytes) {
  const auto data = static_cast<uint32_t>(bytes - 44);
  WriteWav(path, {2, 44100}, 0, 36 + data, data);
  ASSERT_EQ(truncate(path.c_str(), bytes), 0);
}

std::string Le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(static_cast<uint16_t>(v >> 16)); }
std::string Be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string Be32(uint32_t v) { return Be16(static_cast<uint16_t>(v >> 16)) + Be16(v & 0xFFFF); }

// A chunk of a RIFF file, padded to an even length unless `pad` is false.
std::string Chunk(const char* id, const std::string& body, bool pad = true) {
  return id + Le32(static_cast<uint32_t>(body.size())) + body +
         (pad && body.size() % 2 ? std::string(1, '\0') : "");
}

// The body of a format chunk: 8 kHz, 16-bit PCM unless told otherwise.
std::string Format(uint16_t channels, uint16_t code = 1, uint16_t bits = 16) {
  const uint32_t block = channels * (bits / 8u);
  return Le16(code) + Le16(channels) + Le32(8000) + Le32(8000 * block) +
         Le16(static_cast<uint16_t>(block)) + Le16(bits);
}

// An extensible format chunk's body whose sub-format is `code`.
std::string ExtensibleFormat(uint16_t channels, uint16_t code) {
  std::string body = Format(channels, 0xFFFE);
  body += Le16(22) + Le16(16) + Le32(0) + Le32(code) +
          std::string("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
  return body;
}

// One second of 8 kHz 16-bit mono silence.
const std::string kOneSecond(16000, '\0');

// A data chunk that claims the most a header can, as a recording never finished leaves it, with
// one second of sound after it.
const std::string kUnfinishedData = "data" + Le32(0xFFFFFFFF) + kOneSecond;

// `count` empty chunks of another kind (each holds 2 bytes).
std::string Chunks(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Chunk("junk", "xx");
  return out;
}

// A RIFF file of `chunks`, with "RIFF" or another magic in front.
std::string Riff(const std::string& chunks, const char* magic = "RIFF") {
  return magic + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// An AIFF file of 8 kHz 16-bit sound with `channels` channels.
std::string Aiff(uint16_t channels) {
  const std::string rate("\x40\x0B\xFA\x00\x00\x00\x00\x00\x00\x00", 10);  // 8000
  const std::string comm = Be16(channels) + Be32(8000) + Be16(16) + rate;
  const std::string ssnd = Be32(0) + Be32(0) + kOneSecond;
  const std::string chunks =
      "COMM" + Be32(18) + comm + "SSND" + Be32(static_cast<uint32_t>(ssnd.size())) + ssnd;
  return "FORM" + Be32(static_cast<uint32_t>(4 + chunks.size())) + "AIFF" + chunks;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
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

// Headers that SDL_mixer's WAV decoder reads otherwise than a RIFF file is laid out: it would
// take them for zero channels (and divide by them), or for far more sound than the file holds.
// The decoder is given only what we read, so each plays as a clip that does not open, without
// taking the program down, and the clip after it plays.
TEST_F(MediaFileLimitsTest, AWavHeaderThatWeCannotReadAsItsDecoderDoesPlaysNothing) {
  const std::string next = File("next.wav");
  WriteWav(next, {2, 44100}, 2);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"256 channels", Riff(Chunk("fmt ", Format(256)) + Chunk("data", kOneSecond))},
      {"512 channels", Riff(Chunk("fmt ", Format(512)) + Chunk("data", kOneSecond))},
      {"an AIFF file with no channels", Aiff(0)},
      {"an AIFF file", Aiff(1)},
      {"WAVE for RIFF, no channels",
       Riff(Chunk("fmt ", Format(0)) + Chunk("data", kOneSecond), "WAVE")},
      {"no channels, data, an empty chunk, one channel",
       Riff(Chunk("fmt ", Format(0)) + Chunk("data", kOneSecond) + Chunk("none", "") +
            Chunk("fmt ", Format(1)))},
      {"1,000 chunks, then no channels",
       Riff(Chunks(1000) + Chunk("fmt ", Format(0)) + Chunk("data", kOneSecond))},
      {"no channels after an odd chunk without its pad byte",
       Riff(Chunk("odd ", "x", false) + Chunk("fmt ", Format(0)) + Chunk("data", kOneSecond))},
      {"an extensible header with no channels",
       Riff(Chunk("fmt ", ExtensibleFormat(0, 1)) + Chunk("data", kOneSecond))},
      // Each of these claims 0xFFFFFFFF bytes of sound and holds a second of it.
      {"unfinished after 1,000 chunks",
       Riff(Chunks(1000) + Chunk("fmt ", Format(1)) + kUnfinishedData)},
      {"unfinished, WAVE for RIFF", Riff(Chunk("fmt ", Format(1)) + kUnfinishedData, "WAVE")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File("lead.wav");
    WriteBytes(path, c.bytes);
    ExpectOpensNothingAndGoesOn(path, next);
  }
}

// What we read of a WAV file the decoder plays as the file holds it.
TEST_F(MediaFileLimitsTest, AWavWeReadPlaysForTheSoundItHolds) {
  // A LIST chunk of 17 bytes (its software's name, itself of odd length), as a writer that does
  // not pad its chunks leaves it.
  const std::string odd_list = "INFO" + Chunk("ISFT", std::string("vexo\0", 5), false);
  const struct {
    const char* name;
    std::string bytes;
    int32_t length;
  } cases[] = {
      {"after an odd chunk with its pad byte",
       Riff(Chunk("fmt ", Format(1)) + Chunk("odd ", "x") + Chunk("data", kOneSecond)), 1},
      {"after an odd LIST chunk without its pad byte",
       Riff(Chunk("fmt ", Format(1)) + Chunk("LIST", odd_list, false) +
            Chunk("data", kOneSecond + kOneSecond)),
       2},
      {"after an odd LIST chunk with its pad byte",
       Riff(Chunk("fmt ", Format(1)) + Chunk("LIST", odd_list) +
            Chunk("data", kOneSecond + kOneSecond)),
       2},
      {"unfinished after an odd chunk without its pad byte",
       Riff(Chunk("fmt ", Format(1)) + Chunk("odd ", "x", false) + kUnfinishedData), 1},
      {"the data before the format", Riff(Chunk("data", kOneSecond) + Chunk("fmt ", Format(1))), 1},
      {"999 chunks before it",
       Riff(Chunks(998) + Chunk("fmt ", Format(1)) + Chunk("data", kOneSecond)), 1},
      {"an extensible header",
       Riff(Chunk("fmt ", ExtensibleFormat(1, 1)) + Chunk("data", kOneSecond)), 1},
      {"8-bit, two seconds", Riff(Chunk("fmt ", Format(1, 1, 8)) + Chunk("data", kOneSecond)), 2},
      {"A-law, two seconds", Riff(Chunk("fmt ", Format(1, 6, 8)) + Chunk("data", kOneSecond)), 2},
      {"unfinished, one second", Riff(Chunk("fmt ", Format(1)) + kUnfinishedData), 1},
      {"a data chunk that claims 10 s, holds 1 s",
       Riff(Chunk("fmt ", Format(1)) + "data" + Le32(160000) + kOneSecond), 1},
      {"a frame cut short at the end",
       Riff(Chunk("fmt ", Format(2)) + "data" + Le32(0xFFFFFFFF) + kOneSecond + "x"), 1},
  };
  auto player = MakeSdlMediaPlayer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File("clip.wav");
    WriteBytes(path, c.bytes);
    player->Open(Utf8ToGbk(path));
    EXPECT_EQ(player->LengthSeconds(), c.length);
  }
}

// A clip of any format whose header claims more sound than it holds: its play ends by itself
// after the sound it holds, and a wait for it ends then.
class ClipEndTest : public MediaFileLimitsTest {
 protected:
  void SetUp() override {
    MediaFileLimitsTest::SetUp();
    // A second of FLAC whose STREAMINFO claims 2^36 - 1 samples.
    flac_ = File("lead.flac");
    const int made = QProcess::execute(
        QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                QStringLiteral("16"), QString::fromStdString(flac_),
                                QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("1")});
    CANNOT_RUN_IF(made != 0, "sox could not write a FLAC file");
    std::string bytes = ReadFileBytes(flac_);
    ASSERT_GT(bytes.size(), 26u);
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    bytes[21] = static_cast<char>(bytes[21] | 0x0F);  // the sample count's 36 bits, all set
    for (int i = 22; i < 26; ++i) bytes[i] = '\xFF';
    WriteBytes(flac_, bytes);
  }
  std::string flac_;
};

TEST_F(ClipEndTest, APlayEndsByItselfAfterTheSoundItHeld) {
  auto player = MakeSdlMediaPlayer();
  player->Open(Utf8ToGbk(flac_));
  EXPECT_EQ(player->LengthSeconds(), 8589935) << "what the header claims: (2^36 - 1) / 8000 s";
  const std::shared_ptr<const ClipEnd> end = player->Play();
  ASSERT_TRUE(PumpUntil([&] { return end->sound_seconds.has_value(); })) << "the play never ended";
  EXPECT_EQ(*end->sound_seconds, 1);
  // A play that is stopped, or cut off by the next clip, does not end by itself.
  const auto stopped = player->Play();
  player->Stop();
  const auto cut_off = player->Play();
  player->Open(Utf8ToGbk(flac_));
  const auto last = player->Play();
  ASSERT_TRUE(PumpUntil([&] { return last->sound_seconds.has_value(); }));
  EXPECT_FALSE(stopped->sound_seconds.has_value());
  EXPECT_FALSE(cut_off->sound_seconds.has_value());
}

// The whole way, on the program's own loop: the lead-in's wait lasts the second it holds, not
// the 99 days its header claims (or the longest wait there is).
TEST_F(ClipEndTest, AWaitForTheClipLastsAsLongAsItsSound) {
  const ChildOutcome child = RunInChild([&] {
    auto loop = MakeQtEventLoop();
    SetCurrentEventLoop(loop.get());
    FakePlatform platform;
    auto player = MakeSdlMediaPlayer();
    platform.player = player.get();
    platform.loop = loop.get();
    auto* w = new MainWindow(platform);
    QElapsedTimer waited;
    waited.start();
    PlayAndWait(*w, Utf8ToGbk(flac_));
    const qint64 ms = waited.elapsed();
    delete w;
    SetCurrentEventLoop(nullptr);
    return std::to_string(ms);
  });
  ASSERT_TRUE(child.failure.empty()) << child.failure;
  const long ms = std::stol(child.told);
  EXPECT_GE(ms, 1000) << "the wait ends at the whole second of the sound";
  EXPECT_LT(ms, 30000);
}

}  // namespace
}  // namespace vexo
