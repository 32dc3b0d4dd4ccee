// The one way files are opened for reading: only a regular file within the caller's limit, told
// by what was opened, and nothing else a path may name holds the opening up. Each opening runs in
// a child process, which the test ends when it hangs.
#include "common/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace vexo {
namespace {

// The lowest descriptor free now: the same before and after an opening that leaves none open.
int LowestFreeDescriptor() {
  const int fd = dup(0);
  close(fd);
  return fd;
}

// What OpenRegularFile makes of `path`: "opened SIZE FIRST-BYTES" (and "no cloexec" when the
// descriptor would leak into the programs the system starts), or "nothing" (", missing" when
// the path names nothing; ", a descriptor left open" when it leaks one).
std::string WhatOpens(const std::string& path, int64_t max_bytes) {
  const int lowest = LowestFreeDescriptor();
  bool missing = true;
  const auto file = OpenRegularFile(path, max_bytes, &missing);
  if (!file) {
    return std::string("nothing") + (missing ? ", missing" : "") +
           (LowestFreeDescriptor() != lowest ? ", a descriptor left open" : "");
  }
  char head[3] = {};
  const ssize_t got = pread(file->fd, head, sizeof head, 0);
  std::string told = "opened " + std::to_string(file->size) + " " +
                     std::string(head, got > 0 ? static_cast<size_t>(got) : 0);
  if (!(fcntl(file->fd, F_GETFD) & FD_CLOEXEC)) told += " no cloexec";
  close(file->fd);
  return told;
}

TEST(RegularFileTest, OnlyARegularFileWithinTheLimitOpens) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto in_dir = [&](const char* name) {
    return dir.filePath(QString::fromUtf8(name)).toStdString();
  };
  constexpr int64_t kLimit = int64_t{1} << 20;
  const std::string text = in_dir("text.ini"), at_limit = in_dir("at_limit.ini"),
                    over_limit = in_dir("over_limit.ini"), fifo = in_dir("fifo.ini"),
                    to_text = in_dir("to_text.ini"), to_fifo = in_dir("to_fifo.ini");
  std::ofstream(text) << "abcdef";
  std::ofstream(at_limit) << "xyz";
  std::ofstream(over_limit) << "xyz";
  // Sparse: the size on little disk.
  ASSERT_EQ(truncate(at_limit.c_str(), kLimit), 0);
  ASSERT_EQ(truncate(over_limit.c_str(), kLimit + 1), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink(text.c_str(), to_text.c_str()), 0);
  ASSERT_EQ(symlink(fifo.c_str(), to_fifo.c_str()), 0);
  const struct {
    const char* name;
    std::string path;
    std::string opens;
  } cases[] = {
      {"a regular file", text, "opened 6 abc"},
      {"a link to it", to_text, "opened 6 abc"},
      {"a file of the limit's size", at_limit, "opened 1048576 xyz"},
      {"a file one byte over the limit", over_limit, "nothing"},
      {"a named pipe without writer", fifo, "nothing"},
      {"a link to the pipe", to_fifo, "nothing"},
      {"a folder", dir.path().toStdString(), "nothing"},
      {"an endless device", "/dev/zero", "nothing"},
      {"nothing at all", in_dir("missing.ini"), "nothing, missing"},
  };
  for (const auto& c : cases) {
    const ChildOutcome child = RunInChild([&] { return WhatOpens(c.path, kLimit); });
    ASSERT_TRUE(child.failure.empty()) << "opening " << c.name << " " << child.failure;
    EXPECT_EQ(child.told, c.opens) << c.name;
  }
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A whole read holds at most its limit in memory, whatever size the file has: a huge sparse file
// over the limit reads as nothing, one at the limit reads whole. Each read runs in a child whose
// address space has little room beyond the limit.
TEST(RegularFileTest, AWholeReadHoldsNoMoreThanItsLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  constexpr int64_t kLimit = int64_t{16} << 20;
  const struct {
    const char* name;
    int64_t size;  // sparse
    const char* reads;
  } cases[] = {
      {"a file of the limit's size", kLimit, "read 16777216"},
      {"a file of 64 GiB", int64_t{64} << 30, "nothing"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.filePath(QString::fromUtf8(c.name)).toStdString();
    std::ofstream(path) << "xyz";
    ASSERT_EQ(truncate(path.c_str(), c.size), 0);
    const ChildOutcome child = RunInChild([&] {
      LimitAddressSpace(kLimit + (int64_t{64} << 20));
      std::string read;
      return ReadRegularFile(path, &read, nullptr, kLimit) ? "read " + std::to_string(read.size())
                                                           : std::string("nothing");
    });
    ASSERT_TRUE(child.failure.empty()) << "reading " << c.name << " " << child.failure;
    EXPECT_EQ(child.told, c.reads) << c.name;
  }
}

}  // namespace
}  // namespace vexo
