// The stream the real player's decoders read a clip through: a seek lands only on a position
// from 0 to the largest one, and a seek that would go past either end, or overflow on its way,
// is refused and leaves the stream where it was.
#include "platform/real/clip_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <string>

namespace vexo {
namespace {

constexpr int64_t kClipBytes = 100;

TEST(ClipStream, ASeekOutsideTheStreamsPositionsIsRefusedAndTheStreamStaysPut) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("clip.wav").toStdString();
  std::string bytes;
  for (int i = 0; i < kClipBytes; ++i) bytes += static_cast<char>(i);
  std::ofstream(path, std::ios::binary) << bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SDL_RWops* stream = ClipStream(fd, kClipBytes);
  ASSERT_NE(stream, nullptr);

  constexpr int64_t kStart = 10;  // where each seek starts from
  const struct {
    const char* name;
    int whence;
    int64_t offset;
    int64_t lands;  // -1: refused
  } cases[] = {
      {"from here, as far as the largest position", RW_SEEK_CUR, INT64_MAX - kStart, INT64_MAX},
      {"from here, one beyond it", RW_SEEK_CUR, INT64_MAX - kStart + 1, -1},
      {"from here, the largest offset", RW_SEEK_CUR, INT64_MAX, -1},
      {"from the end, as far as the largest position", RW_SEEK_END, INT64_MAX - kClipBytes,
       INT64_MAX},
      {"from the end, the largest offset", RW_SEEK_END, INT64_MAX, -1},
      {"from the start, the largest offset", RW_SEEK_SET, INT64_MAX, INT64_MAX},
      {"from here, back to the start", RW_SEEK_CUR, -kStart, 0},
      {"from here, one before the start", RW_SEEK_CUR, -kStart - 1, -1},
      {"from here, the smallest offset", RW_SEEK_CUR, INT64_MIN, -1},
      {"from the end, back to the start", RW_SEEK_END, -kClipBytes, 0},
      {"from the end, the smallest offset", RW_SEEK_END, INT64_MIN, -1},
      {"from the start, one before it", RW_SEEK_SET, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SDL_RWseek(stream, kStart, RW_SEEK_SET), kStart);
    EXPECT_EQ(SDL_RWseek(stream, c.offset, c.whence), c.lands);
    if (c.lands >= 0) continue;
    // Refused: the stream reads on from where it was.
    EXPECT_EQ(SDL_RWtell(stream), kStart);
    char got[4] = {};
    EXPECT_EQ(SDL_RWread(stream, got, 1, sizeof got), sizeof got);
    EXPECT_EQ(std::string(got, sizeof got), bytes.substr(kStart, sizeof got));
  }
  // A stream at the largest position reads nothing.
  ASSERT_EQ(SDL_RWseek(stream, INT64_MAX, RW_SEEK_SET), INT64_MAX);
  char got[4];
  EXPECT_EQ(SDL_RWread(stream, got, 1, sizeof got), 0u);
  EXPECT_EQ(SDL_RWclose(stream), 0);
}

}  // namespace
}  // namespace vexo
