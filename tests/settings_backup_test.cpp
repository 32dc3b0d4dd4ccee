// Backup and factory restore of the settings file, in the current directory, and the factory
// file that ships with the program.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <vector>

#include "app/settings.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

const char kRestored[] = "已恢复原始配置，请重新打开程序或刷新配置 | 请重新打开程序或刷新配置";
const char kBackedUp[] = "已备份配置 | 请继续使用程序";

class SettingsBackupTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    previous_dir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(run.path()));
    p.fake_files.program_folder = run.path().toStdString();
  }
  void TearDown() override {
    QDir::setCurrent(previous_dir);
    WindowTest::TearDown();
  }
  static void Put(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
  }
  static std::string Get(const QString& path) { return ReadFileBytes(path.toStdString()); }
  QString previous_dir;
  QTemporaryDir run;
};

TEST_F(SettingsBackupTest, BackupTwiceThenRestoreBringsBackTheFactoryCopy) {
  const std::string factory = Gbk("[服务器]\n端口=8000\n");
  Put("capesnpnbak.dll", factory);
  Put("catsrvps.dll", Gbk("[服务器]\n端口=1\n"));
  w->ui.备份配置->click();
  EXPECT_EQ(Get("capesnpnbakk.dll"), Gbk("[服务器]\n端口=1\n"));
  Put("catsrvps.dll", Gbk("[服务器]\n端口=2\n"));
  w->ui.备份配置1->click();
  EXPECT_EQ(Get("capesnpnbakk.dll"), Gbk("[服务器]\n端口=2\n"));  // replaced
  w->ui.恢复出厂配置->click();
  EXPECT_EQ(Get("catsrvps.dll"), factory);
  Put("catsrvps.dll", "changed");
  w->ui.恢复出厂配置1->click();
  EXPECT_EQ(Get("catsrvps.dll"), factory);
  EXPECT_EQ(Get("capesnpnbak.dll"), factory);
  EXPECT_EQ(Messages(), (std::vector<std::string>{kBackedUp, kBackedUp, kRestored, kRestored}));
  // The controls keep their values until the next load.
  EXPECT_EQ(w->PortSettingText, "");
  w->ui.刷新配置->click();
  EXPECT_EQ(w->PortSettingText, "8000");
}

TEST_F(SettingsBackupTest, RestoreThenApplyWritesTheControlsOverTheRestoredFile) {
  Put("capesnpnbak.dll", Gbk("[服务器]\n请主管到服务台=factory.wav\n"));
  w->ui.请主管到服务台框->setText("mine.wav");
  w->ui.恢复出厂配置->click();
  w->ui.应用方案->click();
  w->ui.请主管到服务台框->clear();
  w->ui.刷新配置->click();
  EXPECT_EQ(w->ui.请主管到服务台框->text(), "mine.wav");
}

TEST_F(SettingsBackupTest, OtherCurrentDirectoryLeavesTheProgramFolderAlone) {
  Put(run.filePath("catsrvps.dll"), Gbk("[服务器]\n端口=7000\n"));
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  Put("capesnpnbak.dll", Gbk("[服务器]\n端口=8000\n"));
  w->ui.恢复出厂配置->click();
  Put("catsrvps.dll", Gbk("[服务器]\n端口=8001\n"));
  w->ui.备份配置->click();
  EXPECT_EQ(Messages(), (std::vector<std::string>{kRestored, kBackedUp}));
  EXPECT_EQ(Get(elsewhere.filePath("capesnpnbakk.dll")), Gbk("[服务器]\n端口=8001\n"));
  EXPECT_FALSE(QFile::exists(run.filePath("capesnpnbakk.dll")));
  LoadSettings(*w);
  EXPECT_EQ(w->PortSettingText, "7000");
  EXPECT_EQ(Get(run.filePath("catsrvps.dll")), Gbk("[服务器]\n端口=7000\n"));
}

TEST_F(SettingsBackupTest, FailedCopiesAreReported) {
  const struct {
    const char* setup;  // what stands in the way
    QPushButton* Ui::MainWindowForm::*button;
    const char* message;
  } cases[] = {
      {"no factory copy", &Ui::MainWindowForm::恢复出厂配置, "恢复出厂配置失败！"},
      {"settings file is a folder", &Ui::MainWindowForm::恢复出厂配置1, "恢复出厂配置失败！"},
      {"no settings file", &Ui::MainWindowForm::备份配置, "备份配置失败！"},
      {"backup is a folder", &Ui::MainWindowForm::备份配置1, "备份配置失败！"},
  };
  for (const auto& c : cases) {
    QTemporaryDir here;
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    const std::string setup = c.setup;
    if (setup == "settings file is a folder") {
      Put("capesnpnbak.dll", "factory");
      QDir().mkdir("catsrvps.dll");
    } else if (setup == "backup is a folder") {
      Put("catsrvps.dll", "settings");
      QDir().mkdir("capesnpnbakk.dll");
    }
    p.log.Clear();
    (w->ui.*c.button)->click();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << setup;
    // Nothing half-made is left behind.
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(),
              setup == "no factory copy" || setup == "no settings file" ? 0 : 1)
        << setup;
    ASSERT_TRUE(QDir::setCurrent(run.path()));
  }
}

// Holds this process's files to 16 MiB (a write beyond fails, as on a full disk) and its address
// space to 256 MiB beyond what it has.
void LimitFilesAndMemory() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit files{rlim_t{16} << 20, rlim_t{16} << 20};
  setrlimit(RLIMIT_FSIZE, &files);
  LimitAddressSpace(int64_t{256} << 20);
}

// The settings file is copied in pieces, up to the largest settings file that is read (1 MiB):
// one of that size is backed up byte for byte, and a larger one, even a huge one (64 GiB,
// sparse), fails with the message at once and leaves the last backup as it was; so does one that
// grows past that size while it is copied. Each backup runs in a child process under
// LimitFilesAndMemory, so that a copy of the whole of a huge file fails too.
TEST_F(SettingsBackupTest, BackupCopiesInPiecesUpToTheLargestSettingsFile) {
  const std::string old_backup = "old backup";
  constexpr int64_t kLargest = int64_t{1} << 20;
  std::string pieces(kLargest, '\0');
  for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i] = static_cast<char>(i * 7 % 251);
  const struct {
    const char* name;
    int64_t sparse_size;  // 0: the settings file holds `pieces`
    int64_t grows_to;     // once the copy has opened it (sparse), by another program; 0: not
    const char* message;
  } cases[] = {
      {"a file of 1 MiB, many pieces", 0, 0, kBackedUp},
      {"a sparse file of 1 MiB and a byte", kLargest + 1, 0, "备份配置失败！"},
      {"a sparse file of 64 GiB", int64_t{64} << 30, 0, "备份配置失败！"},
      {"a file of 1 MiB that grows to 8 MiB while it is copied", 0, int64_t{8} << 20,
       "备份配置失败！"},
  };
  for (const auto& c : cases) {
    QTemporaryDir here;
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    Put("catsrvps.dll", c.sparse_size ? Gbk("[服务器]\n端口=8000\n") : pieces);
    if (c.sparse_size) {
      ASSERT_EQ(truncate("catsrvps.dll", c.sparse_size), 0);
    }
    Put("capesnpnbakk.dll", old_backup);
    SettingsFileTestHooks().after_open = [&](const std::string& path) {
      if (c.grows_to) {
        EXPECT_EQ(truncate(path.c_str(), c.grows_to), 0);
      }
    };
    const ChildOutcome child = RunInChild([&] {
      LimitFilesAndMemory();
      p.log.Clear();
      w->ui.备份配置->click();
      const std::vector<std::string> messages = Messages();
      return messages.size() == 1 ? messages[0] : std::to_string(messages.size()) + " messages";
    });
    ASSERT_TRUE(child.failure.empty()) << c.name << ": the backup " << child.failure;
    EXPECT_EQ(child.told, c.message) << c.name;
    SettingsFileTestHooks() = {};
    const bool backed_up = std::string(c.message) == kBackedUp;
    EXPECT_TRUE(Get("capesnpnbakk.dll") == (backed_up ? pieces : old_backup)) << c.name;
    // Nothing half-made is left behind.
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden),
              QStringList({"capesnpnbakk.dll", "catsrvps.dll"}))
        << c.name;
    ASSERT_TRUE(QDir::setCurrent(run.path()));
  }
}

TEST_F(SettingsBackupTest, FactoryFileLoadsItsDefaults) {
  QFile::copy(VEXO_SOURCE_DIR "/forms/defaults/capesnpnbak.dll", "capesnpnbak.dll");
  w->ui.恢复出厂配置->click();
  LoadSettings(*w);
  const struct {
    QLineEdit* Ui::MainWindowForm::*box;
    const char* text;
  } boxes[] = {
      {&Ui::MainWindowForm::请主管到服务台框, "sound/请主管到服务台.wav"},
      {&Ui::MainWindowForm::请服务员到服务台框, "sound/请服务员到服务台.wav"},
      {&Ui::MainWindowForm::请网管到服务台框, "sound/请网管到服务台.wav"},
      {&Ui::MainWindowForm::请清洁工到服务台框, "sound/请清洁工到服务台.wav"},
      {&Ui::MainWindowForm::保管好个人物品框, "sound/保管好个人物品.wav"},
      {&Ui::MainWindowForm::提醒引导顾客上网框, "sound/提醒引导顾客上网.wav"},
      {&Ui::MainWindowForm::首句播放, "sound/首句播放.wav"},
      {&Ui::MainWindowForm::尾句播放网管, "sound/尾句播放网管.wav"},
      {&Ui::MainWindowForm::尾句播放服务员, "sound/尾句播放服务员.wav"},
      {&Ui::MainWindowForm::客户呼叫购买饮料食品, "sound/客户呼叫购买饮料食品.wav"},
      {&Ui::MainWindowForm::前置播音, "sound/前置播音.wav"},
      {&Ui::MainWindowForm::定时播放前置播音, "sound/定时播放前置播音.wav"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "20"},
      {&Ui::MainWindowForm::MP3读取路径框, ""},
      {&Ui::MainWindowForm::MP3上传路径框, ""},
  };
  for (const auto& b : boxes) EXPECT_EQ((w->ui.*b.box)->text(), QString::fromUtf8(b.text));
  EXPECT_EQ(w->PortSettingText, "8000");
  EXPECT_TRUE(w->ui.百拾位选择框->isChecked());
  EXPECT_FALSE(w->ui.分区的发音选择框->isChecked());
  EXPECT_TRUE(w->ui.定时播放列表启动后播放选择框->isChecked());
  EXPECT_TRUE(Messages() == std::vector<std::string>{kRestored});
}

}  // namespace
}  // namespace vexo
