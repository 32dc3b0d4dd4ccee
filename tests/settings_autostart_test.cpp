// The autostart step of applying the settings, with the recording store and with the real
// XDG autostart entry in a private config folder.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/settings.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "platform/real/backends.h"
#include "support/file_bytes.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

// Checks how applying the settings handles starting at log-in: first against the fixture's
// recording store, where the autostart value is written only when the box is ticked and no value
// (or an empty one) is already there, while the 是/否 flag always goes to catsrvps.dll in the
// program folder; then against the real XDG backend, writing a .desktop entry into a temporary
// config folder. The XDG fixture points XDG_CONFIG_HOME at that folder in SetUp and restores or
// unsets it in TearDown, so every test sees a private autostart directory.
const std::string kName = "Orvane语音服务器";

// Reads the autostart key from catsrvps.dll in `folder` and converts it from GBK, so it compares
// directly with the UTF-8 literals "是" and "否".
std::string Flag(const std::string& folder) {
  return GbkToUtf8(ReadIniValue(folder + "/catsrvps.dll", Gbk("服务器"), Gbk("开机自动运行")));
}

class SettingsAutostartTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The settings file and the expected program path both follow this folder, so each test writes
    // only inside its own temporary directory.
    p.fake_files.program_folder = folder.path().toStdString();
  }
  QTemporaryDir folder;
};

TEST_F(SettingsAutostartTest, ValueIsSetOnlyWhenCheckedAndEmpty) {
  // What the store should receive: the program folder followed by "/vexo".
  const std::string ours = folder.path().toStdString() + "/vexo";
  const struct {
    bool checked;
    const char* before;  // nullptr: absent
    std::string after;
    const char* flag;
  } cases[] = {
      {true, nullptr, ours, "是"},
      {true, "", ours, "是"},
      {true, "/opt/other/vexo", "/opt/other/vexo", "是"},  // never changed
      {false, nullptr, "(absent)", "否"},
      {false, "/opt/other/vexo", "/opt/other/vexo", "否"},  // never removed
  };
  // Each case starts from an empty store and log; an "autostart" log entry is expected only when
  // the value really changes to ours.
  for (const auto& c : cases) {
    p.fake_autostart.values.clear();
    if (c.before) p.fake_autostart.values[kName] = c.before;
    p.log.Clear();
    w->ui.开机自动运行->setChecked(c.checked);
    SaveSettings(*w);
    auto it = p.fake_autostart.values.find(kName);
    EXPECT_EQ(it == p.fake_autostart.values.end() ? "(absent)" : it->second, c.after)
        << c.checked << " " << (c.before ? c.before : "(absent)");
    EXPECT_EQ(p.log.Whats("autostart").size(), c.after == ours ? 1u : 0u);
    EXPECT_EQ(Flag(folder.path().toStdString()), c.flag);
  }
}

// The real backend, with the config folder pointed at a temporary one.
class XdgAutostartTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Keeps the old value, or its absence, so TearDown can restore the environment exactly.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    // The window uses the real backend through a plain pointer; the fixture's unique_ptr owns it.
    p.autostart = real.get();
  }
  void TearDown() override {
    if (saved_) {
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    WindowTest::TearDown();
  }
  QString EntryPath() const {
    return config.filePath(QStringLiteral("autostart/Orvane语音服务器.desktop"));
  }
  std::string Entry() const { return ReadFileBytes(EntryPath().toStdString()); }
  QTemporaryDir config;
  std::unique_ptr<Autostart> real = MakeXdgAutostart();
  std::optional<std::string> saved_;
};

TEST_F(XdgAutostartTest, ExecRoundTripsAnyPath) {
  EXPECT_EQ(real->Read(kName), "");  // no entry
  // Quotes, backslashes, `$`, `%`, backticks, a tab and a leading blank must all survive the
  // quoting of Exec.
  const std::string paths[] = {
      "/opt/vexo/vexo",        "/home/网吧 前台/vexo", "/tmp/a\"b/vexo",
      "/tmp/back\\slash/vexo", "/tmp/$HOME/vexo",      "/tmp/100%/vexo",
      "/tmp/`x`'y'/vexo",      "/tmp/tab\there/vexo",  " /lead/vexo",
  };
  for (const std::string& path : paths) {
    ASSERT_TRUE(real->Write(kName, path)) << path;
    EXPECT_EQ(real->Read(kName), path);
  }
  ASSERT_TRUE(real->Write(kName, "/home/网吧 前台/a\"b/vexo"));
  // Exec is wrapped in quotes, the inner quote is escaped with a backslash and that backslash is
  // doubled; Path holds the folder unquoted.
  EXPECT_EQ(Entry(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Orvane语音服务器\n"
            "Exec=\"/home/网吧 前台/a\\\\\"b/vexo\"\n"
            "Path=/home/网吧 前台/a\"b\n"
            "Terminal=false\n");
}

TEST_F(XdgAutostartTest, EntryOfAnotherProgramReadsItsExec) {
  ASSERT_TRUE(QDir(config.path()).mkpath("autostart"));
  const struct {
    const char* content;
    const char* value;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=\n", ""},
      {"[Desktop Entry]\nType=Application\n", ""},
      {"[Other]\nExec=/not/this\n[Desktop Entry]\nExec = /usr/bin/other --flag\n",
       "/usr/bin/other --flag"},
  };
  // Each case overwrites the entry; Read takes Exec only from the [Desktop Entry] group, trims
  // blanks around '=' and gives "" when Exec is missing.
  for (const auto& c : cases) {
    std::ofstream(EntryPath().toStdString(), std::ios::binary) << c.content;
    EXPECT_EQ(real->Read(kName), c.value) << c.content;
  }
}

TEST_F(XdgAutostartTest, ApplyWritesTheProgramPathOnceInAFolderWithABlank) {
  QTemporaryDir base;
  const QString program = base.filePath(QStringLiteral("网吧 前台"));
  ASSERT_TRUE(QDir().mkpath(program));
  p.fake_files.program_folder = program.toStdString();
  w->ui.开机自动运行->setChecked(true);
  w->ui.应用方案->click();
  const std::string expected = program.toStdString() + "/vexo";
  EXPECT_EQ(real->Read(kName), expected);
  EXPECT_NE(Entry().find("Exec=\"" + expected + "\"\n"), std::string::npos) << Entry();
  // Started at log-in, vexo runs in its own folder, where its database and clips are.
  EXPECT_NE(Entry().find("\nPath=" + program.toStdString() + "\n"), std::string::npos) << Entry();

  // Another folder does not change an existing value; unchecking leaves the entry alone.
  const std::string entry = Entry();
  // Applying from another folder must not replace the existing Exec, and unticking must not delete
  // the entry.
  p.fake_files.program_folder = base.path().toStdString();
  w->ui.应用方案1->click();
  w->ui.开机自动运行->setChecked(false);
  w->ui.应用方案->click();
  EXPECT_EQ(Entry(), entry);
  // The flag is written beside the program, now in `base`, even though the entry is left alone.
  EXPECT_EQ(Flag(base.path().toStdString()), "否");
}

TEST_F(XdgAutostartTest, DefaultConfigFolderIsUnderHome) {
  QTemporaryDir home;
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  setenv("HOME", home.path().toUtf8().constData(), 1);
  // Neither an empty nor a relative XDG_CONFIG_HOME is used, so the entry goes under
  // HOME/.config/autostart.
  for (const char* xdg : {"", "relative/path"}) {  // neither counts
    setenv("XDG_CONFIG_HOME", xdg, 1);
    ASSERT_TRUE(real->Write(kName, "/x/vexo"));
    EXPECT_TRUE(
        QFile::exists(home.filePath(QStringLiteral(".config/autostart/Orvane语音服务器.desktop"))));
    EXPECT_EQ(real->Read(kName), "/x/vexo");
  }
  setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace vexo
