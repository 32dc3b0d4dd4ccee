// The settings files as other tools see them: what vexo writes reads in iconv's GB18030, and
// the README's recipe for the port works on a file that vexo wrote.
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/settings.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/widget_text.h"
#include "support/file_bytes.h"
#include "support/need.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

constexpr int kPatienceMs = 120000;  // for a process on a loaded machine

struct Ran {
  int exit_code = -1;
  std::string out, err;
};

Ran RunProgram(const QString& program, const QStringList& args, const QString& folder = QString()) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, args);
  Ran ran;
  if (!process.waitForFinished(kPatienceMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();  // ours
    process.waitForFinished(kPatienceMs);
    return ran;
  }
  ran.exit_code = process.exitCode();
  ran.out = process.readAllStandardOutput().toStdString();
  ran.err = process.readAllStandardError().toStdString();
  return ran;
}

// The file as UTF-8, read by iconv as GB18030; exit code -1 when iconv did not run.
Ran Gb18030ToUtf8(const std::string& path) {
  return RunProgram(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), QStringLiteral("GB18030"), QStringLiteral("-t"),
                     QStringLiteral("UTF-8"), QString::fromStdString(path)});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SettingsGb18030Test : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    p.fake_files.program_folder = folder.path().toStdString();
    CANNOT_RUN_IF(RunProgram(QStringLiteral("iconv"), {QStringLiteral("--version")}).exit_code != 0,
                  "iconv missing");
  }
  std::string Path(const char* name) const { return folder.path().toStdString() + "/" + name; }
  // The factory file as the run folder gets it (the port in the middle of the section), with
  // each line ended by `eol`: LF as shipped, CR LF as a file copied from a Windows PC.
  void LayOutFactoryFile(const std::string& eol) {
    std::string bytes;
    for (char c : ReadFileBytes(VEXO_SOURCE_DIR "/forms/defaults/capesnpnbak.dll")) {
      bytes += c == '\n' ? eol : std::string(1, c);
    }
    std::ofstream(Path("catsrvps.dll"), std::ios::binary) << bytes;
  }
  QTemporaryDir folder;
};

// Texts typed into the boxes are written so that GB18030 tools read them as typed: the euro
// sign, a character outside GBK (four bytes), plain Chinese and ASCII, in both files.
TEST_F(SettingsGb18030Test, WhatIsAppliedReadsInGb18030Tools) {
  const char* texts[] = {"€", "한", "服务员", "sound/a 1.wav", "D:/声音/한€ 呼叫.wav", "€20"};
  for (const char* utf8 : texts) {
    SCOPED_TRACE(utf8);
    w->ui.首句播放->setText(QString::fromUtf8(utf8));
    w->ui.点播超过->setChecked(true);
    w->ui.超过点播数量->setText(QString::fromUtf8(utf8));
    SaveSettings(*w);
    for (const auto& [file, line] :
         {std::pair{"catsrvps.dll", std::string("首句播放=") + utf8},
          std::pair{"avifil32.dll", std::string("超过点播数量=") + utf8}}) {
      const Ran read = Gb18030ToUtf8(Path(file));
      EXPECT_EQ(read.exit_code, 0) << file << ": " << read.err;
      const auto lines = Lines(read.out);
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << file << read.out;
    }
    w->ui.首句播放->clear();
    LoadSettings(*w);
    EXPECT_EQ(w->ui.首句播放->text(), QString::fromUtf8(utf8));
  }
}

// A file with GBK's one-byte euro sign (as vexo wrote it before) still reads as the euro sign,
// and is written back as GB18030's.
TEST_F(SettingsGb18030Test, TheOneByteEuroSignStillReadsAndIsWrittenAsGb18030) {
  std::ofstream(Path("catsrvps.dll"), std::ios::binary)
      << Gbk("[服务器]\n首句播放=") << "\x80" << Gbk("5 服务员") << "\x81\x80\n";
  LoadSettings(*w);
  EXPECT_EQ(w->ui.首句播放->text(), QString::fromUtf8("€5 服务员\u4E90"));
  SaveSettings(*w);
  EXPECT_EQ(ReadIniValue(Path("catsrvps.dll"), Gbk("服务器"), Gbk("首句播放")),
            "\xA2\xE3" + Gbk("5 服务员") + "\x81\x80");
  EXPECT_EQ(Gb18030ToUtf8(Path("catsrvps.dll")).exit_code, 0);
}

// Every character a box can hold, written in one value: iconv reads the file back as typed.
// (The converter cannot write two dozen private-use characters, whose GB18030 codes now stand
// for standard characters; they become "?" and are left out here.)
TEST_F(SettingsGb18030Test, EveryCharacterWrittenReadsBackInIconv) {
  QString all;
  int left_out = 0;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (c == '\n' || c == '\r' || (c >= 0xD800 && c <= 0xDFFF)) continue;
    const QChar one(static_cast<char16_t>(c));
    if (c != '?' && ToGbk(one).find('?') != std::string::npos) {
      ++left_out;
      continue;
    }
    all += one;
  }
  EXPECT_LT(left_out, 100);
  all += QString::fromUcs4(U"\U00010000\U0001D11E\U0010FFFF");
  const std::string file = Path("all.dll");
  ASSERT_TRUE(WriteIniValue(file, "s", "k", ToGbk(all)));
  const Ran read = Gb18030ToUtf8(file);
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_TRUE(read.out == "[s]\nk=" + all.toStdString() + "\n")
      << "iconv read " << read.out.size() << " bytes";
}

// The README's commands for changing the port, run as a technician would run them in the run
// folder, on a file that vexo itself has written.
std::string PortRecipe() {
  const std::string readme = ReadFileBytes(VEXO_SOURCE_DIR "/README.md");
  const std::string intro = "from a UTF-8 terminal:\n";
  std::size_t at = readme.find(intro);
  if (at == std::string::npos) return {};
  // The indented block after the sentence.
  std::string recipe;
  std::istringstream in(readme.substr(at + intro.size()));
  std::string line;
  while (std::getline(in, line) && line.empty()) {
  }
  do {
    if (line.rfind("    ", 0) != 0) break;
    recipe += line.substr(4) + "\n";
  } while (std::getline(in, line));
  return recipe;
}

// vexo keeps each line's end when it writes a value, so the recipe must keep them too: the
// file afterwards is the file before, byte for byte, but for the port's digits.
TEST_F(SettingsGb18030Test, ReadmePortRecipeChangesOnlyThePortsDigits) {
  const std::string recipe = PortRecipe();
  ASSERT_NE(recipe.find("端口=8010"), std::string::npos) << "no recipe found:\n" << recipe;
  for (const auto& [name, eol] : {std::pair{"LF", "\n"}, std::pair{"CR LF", "\r\n"}}) {
    SCOPED_TRACE(name);
    LayOutFactoryFile(eol);
    w->ui.首句播放->setText(QString::fromUtf8("sound/한 €.wav"));
    w->ui.前置播音->setText(QString::fromUtf8("€5 前置播音 한"));
    SaveSettings(*w);
    const std::string before = ReadFileBytes(Path("catsrvps.dll"));
    ASSERT_EQ(ReadIniValue(Path("catsrvps.dll"), Gbk("服务器"), Gbk("端口")), "8000");
    const std::string port_line = "\n" + Gbk("端口=8000") + eol;
    const std::size_t at = before.find(port_line);
    ASSERT_NE(at, std::string::npos) << "vexo did not keep the line end";
    const std::size_t digits = at + 1 + Gbk("端口=").size();
    std::string expected = before;
    expected.replace(digits, 4, "8010");

    const Ran ran =
        RunProgram(QStringLiteral("bash"), {QStringLiteral("-c"), QString::fromStdString(recipe)},
                   folder.path());
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    const std::string after = ReadFileBytes(Path("catsrvps.dll"));
    const auto differ = std::mismatch(after.begin(), after.end(), expected.begin(), expected.end());
    EXPECT_TRUE(after == expected)
        << after.size() << " bytes where " << expected.size() << " were expected, first "
        << "difference at byte " << (differ.first - after.begin()) << " (the port's digits at "
        << digits << ")";
    LoadSettings(*w);
    EXPECT_EQ(w->PortSettingText, "8010");
    EXPECT_EQ(w->ui.首句播放->text(), QString::fromUtf8("sound/한 €.wav"));
    EXPECT_EQ(w->ui.前置播音->text(), QString::fromUtf8("€5 前置播音 한"));
    EXPECT_EQ(w->ui.定时播放列表启动后播放选择框->isChecked(), true);  // a key after the port
  }
}

// When a step fails (here: a byte that no GB18030 reader takes), the file stays as it was.
TEST_F(SettingsGb18030Test, ReadmePortRecipeLeavesTheFileWhenAStepFails) {
  const std::string recipe = PortRecipe();
  ASSERT_FALSE(recipe.empty());
  const std::string bytes =
      Gbk("[服务器]\n首句播放=") + "\xFF" + Gbk("\n端口=8000\n分'区'的发音=是\n");
  std::ofstream(Path("catsrvps.dll"), std::ios::binary) << bytes;
  const Ran ran = RunProgram(QStringLiteral("bash"),
                             {QStringLiteral("-c"), QString::fromStdString(recipe)}, folder.path());
  EXPECT_NE(ran.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(Path("catsrvps.dll")), bytes);
}

}  // namespace
}  // namespace vexo
