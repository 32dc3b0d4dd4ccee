// The INI reader and writer of the settings files, on real files.
#include "common/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

#include "common/gbk.h"
#include "support/file_bytes.h"

namespace vexo {
namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class IniFileTest : public ::testing::Test {
 protected:
  void TearDown() override { SettingsFileTestHooks() = {}; }
  std::string Path(const char* name) const { return dir.path().toStdString() + "/" + name; }
  // Names in the folder, hidden ones (temporary files) included.
  QStringList Entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir dir;
};

TEST_F(IniFileTest, ValuesWeWroteReadBackByteForByte) {
  const std::string file = Path("a.dll");
  const std::string section = Gbk("服务器");
  // "\x81\x5D" is one GBK character whose second byte is "]".
  const std::string odd_section = "\x81\x5D" + Gbk("区");
  const std::string values[] = {"",
                                Gbk("是"),
                                Gbk("是 "),
                                "  leading and trailing  ",
                                "a=b=c",
                                "[not a section]",
                                "; not a comment",
                                Gbk("D:\\声音\\首句播放.wav"),
                                "\x81\x5D\x81\x5B",
                                "\t"};
  int n = 0;
  for (const std::string& v : values) {
    const std::string key = "k" + std::to_string(n++);
    ASSERT_TRUE(WriteIniValue(file, section, key, v));
    ASSERT_TRUE(WriteIniValue(file, odd_section, key, v + "2"));
  }
  n = 0;
  for (const std::string& v : values) {
    const std::string key = "k" + std::to_string(n++);
    EXPECT_EQ(ReadIniValue(file, section, key, "?"), v) << key;
    EXPECT_EQ(ReadIniValue(file, odd_section, key, "?"), v + "2") << key;
  }
  // Writing a value again replaces it in place.
  ASSERT_TRUE(WriteIniValue(file, section, "k1", Gbk("否")));
  EXPECT_EQ(ReadIniValue(file, section, "k1"), Gbk("否"));
  EXPECT_EQ(ReadIniValue(file, section, "k2"), Gbk("是 "));
}

TEST_F(IniFileTest, ReadingRules) {
  const std::string file = Path("r.dll");
  EXPECT_EQ(ReadIniValue(file, "s", "k", "default"), "default");  // no file
  WriteBytes(file,
             "; comment\r\n"
             "[s]\r\n"
             "  k = v1 \r\n"
             "k=second\r\n"
             "#k2=commented\r\n"
             "empty=\r\n"
             "[ t ]\r\n"
             "k=in t\r\n"
             "[s]\r\n"
             "later=x");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"s", "k", " v1 "},        // blanks around the key go, the value keeps them
      {"s", "k2", "(none)"},     // a comment is no key
      {"s", "empty", ""},        // present and empty: not the default
      {"t", "k", "in t"},        // blanks inside the brackets go
      {"s", "later", "(none)"},  // only the first section of a name counts
      {"u", "k", "(none)"},     {"S", "k", "(none)"},  // names are exact bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadIniValue(file, c.section, c.key, "(none)"), c.value) << c.section << c.key;
  }
}

TEST_F(IniFileTest, WritingKeepsEveryOtherByte) {
  const std::string file = Path("w.dll");
  WriteBytes(file,
             "; kept\r\n"
             "[s]\r\n"
             "a=1\r\n"
             "b = 2\r\n"
             "\r\n"
             "[t]\r\n"
             "c=3");
  ASSERT_TRUE(WriteIniValue(file, "s", "b", "two"));
  ASSERT_TRUE(WriteIniValue(file, "s", "new", "n"));
  ASSERT_TRUE(WriteIniValue(file, "t", "d", "4"));
  ASSERT_TRUE(WriteIniValue(file, "u", "e", "5"));
  EXPECT_EQ(ReadFileBytes(file),
            "; kept\r\n"
            "[s]\r\n"
            "a=1\r\n"
            "b=two\r\n"
            "new=n\r\n"
            "\r\n"
            "[t]\r\n"
            "c=3\r\n"
            "d=4\r\n"
            "[u]\r\n"
            "e=5\r\n");
  // A new file has plain line feeds.
  ASSERT_TRUE(WriteIniValue(Path("n.dll"), Gbk("服务器2"), Gbk("超过点播数量"), "20"));
  EXPECT_EQ(ReadFileBytes(Path("n.dll")), Gbk("[服务器2]\n超过点播数量=20\n"));
}

TEST_F(IniFileTest, FailedWritesSayFalseAndChangeNothing) {
  const std::string file = Path("f.dll");
  WriteBytes(file, "[s]\nk=old\n");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.dll"));
  const struct {
    std::string path;
    const char* key;
    const char* value;
  } cases[] = {
      {Path("missing/f.dll"), "k", "v"},  // no such folder
      {Path("folder.dll"), "k", "v"},     // not a file
      {file, "k", "two\nlines"},         {file, "k", "cr\r"}, {file, "a=b", "v"}, {file, "", "v"},
  };
  for (const auto& c : cases) EXPECT_FALSE(WriteIniValue(c.path, "s", c.key, c.value)) << c.key;
  EXPECT_EQ(ReadFileBytes(file), "[s]\nk=old\n");
  EXPECT_FALSE(WriteIniValue(file, "a]b", "k", "v"));
  if (geteuid() != 0) {  // root writes read-only files anyway
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(WriteIniValue(file, "s", "k", "new"));
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  }
  EXPECT_EQ(ReadFileBytes(file), "[s]\nk=old\n");
  EXPECT_EQ(Entries(), QStringList({"f.dll", "folder.dll"}));  // no temporary file left
}

TEST_F(IniFileTest, StopBeforeRenameLeavesTheOldFileWhole) {
  const std::string file = Path("c.dll");
  WriteBytes(file, "[s]\nk=old\n");
  std::string renamed;
  SettingsFileTestHooks().before_rename = [&](const std::string& path) {
    renamed = path;
    return false;
  };
  EXPECT_FALSE(WriteIniValue(file, "s", "k", "new"));
  EXPECT_EQ(renamed, file);
  EXPECT_EQ(ReadFileBytes(file), "[s]\nk=old\n");
  EXPECT_EQ(Entries(), QStringList({"c.dll"}));
}

// A child process writes without pause; it is killed at some moment of a write, many times.
// Each time the file holds one whole version, never a mixture or a cut.
TEST_F(IniFileTest, KillDuringWritesLeavesAWholeFile) {
  const std::string file = Path("kill.dll");
  const std::string big_a(4000, 'a'), big_b(9000, 'b');
  ASSERT_TRUE(WriteIniValue(file, "s", "x", big_a));
  ASSERT_TRUE(WriteIniValue(file, "s", "y", big_a));
  for (int round = 0; round < 12; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (long i = 0;; ++i) {
        const std::string& v = i % 2 ? big_a : big_b;
        WriteIniValue(file, "s", i % 3 ? "x" : "y", v);
        if (i == round) (void)!write(ready[1], "r", 1);  // writes are under way
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string x = ReadIniValue(file, "s", "x"), y = ReadIniValue(file, "s", "y");
    EXPECT_TRUE(x == big_a || x == big_b) << round << " x: " << x.size();
    EXPECT_TRUE(y == big_a || y == big_b) << round << " y: " << y.size();
    EXPECT_EQ(ReadFileBytes(file), "[s]\nx=" + x + "\ny=" + y + "\n");
  }
}

TEST_F(IniFileTest, CopyReplacesOrFailsWithoutHarm) {
  const std::string from = Path("from.dll"), to = Path("to.dll");
  WriteBytes(from, Gbk("[服务器]\n端口=8000\n"));
  WriteBytes(to, "old");
  ASSERT_TRUE(CopyFileAtomically(from, to));
  EXPECT_EQ(ReadFileBytes(to), Gbk("[服务器]\n端口=8000\n"));
  EXPECT_FALSE(CopyFileAtomically(Path("absent.dll"), to));
  EXPECT_EQ(ReadFileBytes(to), Gbk("[服务器]\n端口=8000\n"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("d.dll"));
  EXPECT_FALSE(CopyFileAtomically(from, Path("d.dll")));
  EXPECT_FALSE(CopyFileAtomically(Path("d.dll"), to));
  EXPECT_EQ(Entries(), QStringList({"d.dll", "from.dll", "to.dll"}));
}

TEST_F(IniFileTest, ValueEndsBeforeTheCarriageReturnsOfItsLineEnd) {
  const struct {
    const char* bytes;
    const char* value;
  } cases[] = {
      {"[s]\nk=v\nz=1\n", "v"},
      {"[s]\r\nk=v\r\nz=1\r\n", "v"},
      {"[s]\r\r\nk=v\r\r\nz=1\r\r\n", "v"},
      {"[s]\r\r\nk=v", "v"},
      {"[s]\r\r\nk=v\r\r", "v"},
      {"[s]\nk=a\rb\n", "a\rb"},  // a CR inside stays
      {"[s]\nk=\r\n", ""},
  };
  const std::string file = Path("crlf.dll");
  for (const auto& c : cases) {
    WriteBytes(file, c.bytes);
    EXPECT_EQ(ReadIniValue(file, "s", "k", "(none)"), c.value) << c.bytes;
  }
  // A hand-edited file with CR CR LF line ends: writing replaces a line's text, keeps its
  // line end, and adds lines with CR LF.
  WriteBytes(file, Gbk("[服务器]\r\r\n分'区'的发音=是\r\r\n端口=8000\r\r\n"));
  EXPECT_EQ(ReadIniValue(file, Gbk("服务器"), Gbk("分'区'的发音")), Gbk("是"));
  EXPECT_EQ(ReadIniValue(file, Gbk("服务器"), Gbk("端口")), "8000");
  ASSERT_TRUE(WriteIniValue(file, Gbk("服务器"), Gbk("分'区'的发音"), Gbk("否")));
  ASSERT_TRUE(WriteIniValue(file, Gbk("服务器"), "new", "n"));
  EXPECT_EQ(ReadFileBytes(file),
            Gbk("[服务器]\r\r\n分'区'的发音=否\r\r\n端口=8000\r\r\nnew=n\r\n"));
}

// Hostile files in place of a settings file: none of them may hang or exhaust the program.
// An alarm ends the test program if a read or write waits (a pipe without writer would); it
// leaves a loaded machine time enough, and comes well before the test's own time-out.
class HostileFileTest : public IniFileTest {
 protected:
  void SetUp() override { alarm(200); }
  void TearDown() override {
    alarm(0);
    IniFileTest::TearDown();
  }
};

TEST_F(HostileFileTest, WhatIsNoRegularFileReadsAsAbsentAndIsNotWritten) {
  const std::string fifo = Path("fifo.dll"), zero = Path("zero.dll"), to = Path("to.dll");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);  // endless, and no file
  WriteBytes(to, "[s]\nk=old\n");
  for (const std::string& path : {fifo, zero}) {
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(ReadIniValue(path, "s", "k", "(none)"), "(none)") << path;
    EXPECT_FALSE(WriteIniValue(path, "s", "k", "v")) << path;
    EXPECT_FALSE(CopyFileAtomically(path, to)) << path;
    EXPECT_LT(took.elapsed(), 30000) << path;  // milliseconds; a wait would be endless
  }
  EXPECT_EQ(ReadFileBytes(to), "[s]\nk=old\n");
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // still the pipe: not replaced by a file
}

TEST_F(HostileFileTest, FileOverOneMebibyteReadsAsAbsentAndIsKept) {
  const std::string tail = "[s]\nk=v\n";
  const std::string file = Path("big.dll");
  // Exactly 1 MiB: still read. One byte more: absent, and never replaced by a write (that
  // would lose what else it holds).
  WriteBytes(file, std::string((1u << 20) - tail.size(), '\n') + tail);
  EXPECT_EQ(ReadIniValue(file, "s", "k", "(none)"), "v");
  const std::string over = std::string((1u << 20) - tail.size() + 1, '\n') + tail;
  WriteBytes(file, over);
  EXPECT_EQ(ReadIniValue(file, "s", "k", "(none)"), "(none)");
  EXPECT_FALSE(WriteIniValue(file, "s", "k", "w"));
  EXPECT_EQ(ReadFileBytes(file), over);
  // 5 MB of line feeds, as a hostile file had them.
  WriteBytes(file, std::string(5'000'000, '\n') + tail);
  QElapsedTimer took;
  took.start();
  for (int i = 0; i < 19; ++i) EXPECT_EQ(ReadIniValue(file, "s", "k", "(none)"), "(none)");
  EXPECT_LT(took.elapsed(), 20000);  // well under a second on an idle machine
}

// A load reads 19 keys and a save writes 20: on the biggest file that still reads, with one
// line feed per byte, that takes a moment, not minutes.
TEST_F(HostileFileTest, ManyLinesAreReadAndWrittenInTimeLinearInTheSize) {
  const std::string file = Path("lines.dll");
  const std::string head = "[s]\nfirst=1\n";
  const std::string tail = "\n[t]\nlast=2\n";
  WriteBytes(file, head + std::string((1u << 20) - head.size() - tail.size() - 400, '\n') + tail);
  QElapsedTimer took;
  took.start();
  for (int i = 0; i < 19; ++i) {
    ASSERT_EQ(ReadIniValue(file, "t", "last"), "2");
    ASSERT_EQ(ReadIniValue(file, "s", "k" + std::to_string(i), "(none)"), "(none)");
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(WriteIniValue(file, "s", "k" + std::to_string(i), "x"));
  const qint64 ms = took.elapsed();
  EXPECT_LT(ms, 20000) << ms;  // about 0.1 s on an idle machine; minutes before
  RecordProperty("milliseconds", static_cast<int>(ms));
  EXPECT_EQ(ReadIniValue(file, "s", "k19"), "x");
  EXPECT_EQ(ReadIniValue(file, "s", "first"), "1");
  EXPECT_EQ(ReadIniValue(file, "t", "last"), "2");
}

}  // namespace
}  // namespace vexo
