// Loading and saving the settings files, through real files in a temporary program folder.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include "app/settings.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/widget_text.h"
#include "support/file_bytes.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

using Form = decltype(MainWindow::ui);

// The edit boxes of the settings file, in the order of their keys.
const std::pair<const char*, QLineEdit * Form::*> kBoxes[] = {
    {"请主管到服务台", &Form::请主管到服务台框},
    {"请服务员到服务台", &Form::请服务员到服务台框},
    {"请网管到服务台", &Form::请网管到服务台框},
    {"请清洁工到服务台", &Form::请清洁工到服务台框},
    {"保管好个人物品", &Form::保管好个人物品框},
    {"提醒引导顾客上网", &Form::提醒引导顾客上网框},
    {"首句播放", &Form::首句播放},
    {"尾句播放网管", &Form::尾句播放网管},
    {"尾句播放服务员", &Form::尾句播放服务员},
    {"客户呼叫购买饮料食品", &Form::客户呼叫购买饮料食品},
    {"前置播音", &Form::前置播音},
    {"定时播放前置播音", &Form::定时播放前置播音},
    {"呼叫相隔时间", &Form::呼叫相隔时间编辑框},
    {"MP3读取路径", &Form::MP3读取路径框},
    {"MP3上传路径", &Form::MP3上传路径框},
};

// Each test reads and writes real settings files in its own temporary program folder.
class SettingsFilesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    p.fake_files.program_folder = folder.path().toStdString();
  }
  void TearDown() override {
    // Clears the hooks even when a test fails before its own reset, so a hook that captures a
    // finished test's locals never fires in a later test.
    SettingsFileTestHooks() = {};
    WindowTest::TearDown();
  }
  std::string Path(const char* name) const { return folder.path().toStdString() + "/" + name; }
  // Writes a file from UTF-8 text, as GBK bytes.
  void WriteFile(const char* name, const std::string& utf8) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the code under test reads it.
    std::ofstream(Path(name), std::ios::binary) << Utf8ToGbk(utf8);
  }
  std::string Bytes(const char* name) const { return ReadFileBytes(Path(name)); }
  // Indexes kBoxes, so Box(12) is 呼叫相隔时间编辑框 and Box(6) is 首句播放.
  QLineEdit* Box(int i) { return w->ui.*kBoxes[i].second; }
  QTemporaryDir folder;
};

// Twenty keys are read, although the file holds only nineteen: 对时网址 is asked for even when it is
// absent.
TEST_F(SettingsFilesTest, LoadReadsTwentyKeysInOrderAndStoresEachAtOnce) {
  std::string file = "[服务器]\n";
  for (int i = 0; i < 15; ++i)
    file += std::string(kBoxes[i].first) + "=v" + std::to_string(i) + "\n";
  file += "端口=8123\n报机号有百位=是\n分'区'的发音=是\n时钟周期的长度=是\n";
  WriteFile("catsrvps.dll", file);
  // Unchecked first, so the check at the end proves that the load set it from 时钟周期的长度=是.
  w->ui.定时播放列表启动后播放选择框->setChecked(false);

  std::vector<std::string> keys;
  std::vector<int> stored_before;  // boxes already holding their value when each key is read
  SettingsFileTestHooks().on_read = [&](const std::string& path, const std::string& section,
                                        const std::string& key) {
    EXPECT_EQ(path, Path("catsrvps.dll"));
    EXPECT_EQ(section, Gbk("服务器"));
    keys.push_back(GbkToUtf8(key));
    int n = 0;
    // Counts the boxes that already show their file value. For example, when the fourth key is
    // read, boxes 0 to 2 show v0 to v2, so n is 3.
    for (int i = 0; i < 15; ++i) n += Box(i)->text() == QString("v%1").arg(i);
    stored_before.push_back(n);
  };
  LoadSettings(*w);

  std::vector<std::string> expected;
  for (const auto& b : kBoxes) expected.push_back(b.first);
  // The last key is our own: the web time's address.
  for (const char* k : {"端口", "报机号有百位", "分'区'的发音", "时钟周期的长度", "对时网址"}) {
    expected.push_back(k);
  }
  EXPECT_EQ(keys, expected);
  for (std::size_t i = 0; i < stored_before.size(); ++i) {
    // stored_before[i] equals min(i, 15). Each value reaches its box before the next key is read,
    // and from the sixteenth key on, all 15 boxes are filled.
    EXPECT_EQ(stored_before[i], std::min<int>(static_cast<int>(i), 15)) << keys[i];
  }
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Box(i)->text(), QString("v%1").arg(i));
  EXPECT_EQ(w->PortSettingText, "8123");
  EXPECT_TRUE(w->ui.百拾位选择框->isChecked());
  EXPECT_TRUE(w->ui.分区的发音选择框->isChecked());
  EXPECT_TRUE(w->ui.定时播放列表启动后播放选择框->isChecked());
  EXPECT_EQ(w->时钟2->Interval(), 1000);
  // Each load registers the hot key once, with arguments 3 and 88.
  EXPECT_EQ(p.log.Whats("hotkey"), std::vector<std::string>{"hotkey 3 88"});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SettingsFilesTest, OnlyTheExactYesChecksAFlag) {
  // nullptr stands for a file whose section holds none of the three keys.
  const char* values[] = {"是", "是 ", " 是", "1", "yes", "true", "否", "", nullptr};
  for (const char* v : values) {
    std::string file = "[服务器]\n";
    if (v != nullptr) {
      for (const char* k : {"报机号有百位", "分'区'的发音", "时钟周期的长度"}) {
        file += std::string(k) + "=" + v + "\n";
      }
    }
    WriteFile("catsrvps.dll", file);
    // Only the exact text 是 counts. Surrounding spaces, other words for yes, 否 and the empty value
    // all leave the boxes unchecked.
    const bool yes = v != nullptr && std::string(v) == "是";
    for (QCheckBox* b :
         {w->ui.百拾位选择框, w->ui.分区的发音选择框, w->ui.定时播放列表启动后播放选择框}) {
      // Each box starts opposite to the expected result, so a load that left a box untouched would
      // fail here.
      b->setChecked(!yes);
    }
    LoadSettings(*w);
    const char* shown = v ? v : "(absent)";
    EXPECT_EQ(w->ui.百拾位选择框->isChecked(), yes) << shown;
    EXPECT_EQ(w->ui.分区的发音选择框->isChecked(), yes) << shown;
    EXPECT_EQ(w->ui.定时播放列表启动后播放选择框->isChecked(), yes) << shown;
  }
}

// Boxes and the port are filled first, so empty values afterwards show that a missing file clears
// them rather than leaving them alone.
TEST_F(SettingsFilesTest, StartWithoutSettingsFileEmptiesEverything) {
  for (int i = 0; i < 15; ++i) Box(i)->setText("x");
  w->PortSettingText = "8000";
  Create();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(Box(i)->text().isEmpty()) << kBoxes[i].first;
  EXPECT_FALSE(w->ui.百拾位选择框->isChecked());
  EXPECT_FALSE(w->ui.分区的发音选择框->isChecked());
  EXPECT_FALSE(w->ui.定时播放列表启动后播放选择框->isChecked());  // checked in the form
  EXPECT_EQ(w->PortSettingText, "");
  EXPECT_EQ(w->时钟2->Interval(), 1000);
  // The hot key is registered even when there is no settings file.
  EXPECT_EQ(p.log.Count("hotkey 3 88"), 1u);
}

// The write order differs from the load order: the two write-only flags come after the boxes,
// 超过点播数量 goes to a second file, and 分'区'的发音 is written before 报机号有百位.
TEST_F(SettingsFilesTest, SaveWritesTwentyOneValuesInOrderAsGbk) {
  for (int i = 0; i < 15; ++i) Box(i)->setText(QString::fromUtf8("路径%1").arg(i));
  Box(12)->setText("45");  // the call interval
  w->ui.开机自动运行->setChecked(false);
  w->ui.点播超过->setChecked(true);
  w->ui.超过点播数量->setText("35");
  w->ui.分区的发音选择框->setChecked(true);
  w->ui.百拾位选择框->setChecked(false);
  w->ui.定时播放列表启动后播放选择框->setChecked(true);
  std::vector<std::string> writes;
  SettingsFileTestHooks().on_write = [&](const std::string& path, const std::string& section,
                                         const std::string& key, const std::string&) {
    // Keeps only the file name after the last slash, so the expected list does not depend on the
    // temporary folder.
    writes.push_back(path.substr(path.rfind('/') + 1) + " " + GbkToUtf8(section) + " " +
                     GbkToUtf8(key));
  };
  SaveSettings(*w);

  std::vector<std::string> expected;
  for (const auto& b : kBoxes) expected.push_back(std::string("catsrvps.dll 服务器 ") + b.first);
  for (const char* k : {"开机自动运行", "点播超过"}) {
    expected.push_back(std::string("catsrvps.dll 服务器 ") + k);
  }
  expected.push_back("avifil32.dll 服务器2 超过点播数量");
  for (const char* k : {"分'区'的发音", "报机号有百位", "时钟周期的长度"}) {
    expected.push_back(std::string("catsrvps.dll 服务器 ") + k);
  }
  EXPECT_EQ(writes, expected);

  std::string file = "[服务器]\n";
  for (int i = 0; i < 15; ++i) {
    file +=
        std::string(kBoxes[i].first) + "=" + (i == 12 ? "45" : "路径" + std::to_string(i)) + "\n";
  }
  file += "开机自动运行=否\n点播超过=是\n分'区'的发音=是\n报机号有百位=否\n时钟周期的长度=是\n";
  // Checked boxes are written as 是 and unchecked ones as 否. For example, 百拾位选择框 unchecked gives
  // 报机号有百位=否.
  EXPECT_EQ(Bytes("catsrvps.dll"), Utf8ToGbk(file));  // no 端口 key: it is never written
  EXPECT_EQ(Bytes("avifil32.dll"), Utf8ToGbk("[服务器2]\n超过点播数量=35\n"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"应用成功"});
  // Saving with 开机自动运行 unchecked leaves no autostart entry in the log.
  EXPECT_TRUE(p.log.Whats("autostart").empty());
}

// When 点播超过 is checked, the box text is written as it stands, even if it is empty or not a number.
// When it is unchecked, 20 is written whatever the box holds, and the second file is rewritten
// whole on each save.
TEST_F(SettingsFilesTest, RequestLimitGoesToTheSecondFile) {
  const struct {
    bool checked;
    const char* box;
    const char* flag;
    const char* written;
  } cases[] = {
      {true, "35", "是", "35"},  {true, "", "是", ""},    {true, "很多", "是", "很多"},
      {false, "35", "否", "20"}, {false, "", "否", "20"},
  };
  for (const auto& c : cases) {
    w->ui.点播超过->setChecked(c.checked);
    w->ui.超过点播数量->setText(QString::fromUtf8(c.box));
    SaveSettings(*w);
    EXPECT_EQ(GbkToUtf8(ReadIniValue(Path("catsrvps.dll"), Gbk("服务器"), Gbk("点播超过"))),
              c.flag);
    EXPECT_EQ(Bytes("avifil32.dll"),
              Utf8ToGbk(std::string("[服务器2]\n超过点播数量=") + c.written + "\n"))
        << c.checked << " " << c.box;
  }
}

// The port is only read, never saved. 开机自动运行, 点播超过 and 超过点播数量 are only saved, never read back.
TEST_F(SettingsFilesTest, WriteOnlyValuesAndPortAcrossSaveAndReload) {
  WriteFile("catsrvps.dll", "[服务器]\n端口=9000\n");
  LoadSettings(*w);
  EXPECT_EQ(w->PortSettingText, "9000");
  w->ui.开机自动运行->setChecked(true);
  w->ui.点播超过->setChecked(true);
  w->ui.超过点播数量->setText("50");
  SaveSettings(*w);
  const std::string saved = GbkToUtf8(Bytes("catsrvps.dll"));
  // The port line stays right after the section header, where the first file had it.
  EXPECT_EQ(saved.find("端口=9000\n"), std::string("[服务器]\n").size()) << saved;  // kept
  EXPECT_EQ(saved.rfind("端口="), saved.find("端口="));  // and not written again
  EXPECT_NE(saved.find("开机自动运行=是\n"), std::string::npos);
  EXPECT_EQ(Bytes("avifil32.dll"), Utf8ToGbk("[服务器2]\n超过点播数量=50\n"));

  // The port changes outside the program; a reload picks it up and leaves the three
  // write-only controls alone.
  std::string edited = saved;
  // Changes only the port, from 9000 to 9100, in the text that was just saved.
  WriteFile("catsrvps.dll", edited.replace(edited.find("9000"), 4, "9100"));
  w->ui.刷新配置->click();
  EXPECT_EQ(w->PortSettingText, "9100");
  EXPECT_TRUE(w->ui.开机自动运行->isChecked());
  EXPECT_TRUE(w->ui.点播超过->isChecked());
  EXPECT_EQ(w->ui.超过点播数量->text(), "50");
  // A new start shows them as the form has them, whatever was saved.
  delete w.data();
  w = new MainWindow(p);
  Create();
  EXPECT_EQ(w->PortSettingText, "9100");
  EXPECT_FALSE(w->ui.开机自动运行->isChecked());
  EXPECT_FALSE(w->ui.点播超过->isChecked());
  EXPECT_EQ(w->ui.超过点播数量->text(), "20");
  WriteFile("catsrvps.dll", "[服务器]\n");
  w->ui.刷新配置1->click();
  EXPECT_EQ(w->PortSettingText, "");
  // Four registrations, one per load: LoadSettings, 刷新配置, Create and 刷新配置1.
  EXPECT_EQ(p.log.Count("hotkey 3 88"), 4u);
}

TEST_F(SettingsFilesTest, ApplyButtonsSaveBoth) {
  for (QPushButton* button : {w->ui.应用方案, w->ui.应用方案1}) {
    // Each button puts its own object name into the first box, so the value read back shows which
    // click saved the file.
    Box(0)->setText(button->objectName());
    button->click();
    EXPECT_EQ(FromGbk(ReadIniValue(Path("catsrvps.dll"), Gbk("服务器"), Gbk("请主管到服务台"))),
              button->objectName());
  }
  EXPECT_EQ(Messages(), (std::vector<std::string>{"应用成功", "应用成功"}));
}

TEST_F(SettingsFilesTest, FailedSaveIsReported) {
  // The first two entries put a folder where one settings file belongs. nullptr instead points the
  // program folder at a path that does not exist.
  const char* settings_dirs[] = {"catsrvps.dll", "avifil32.dll", nullptr};
  for (const char* d : settings_dirs) {
    QTemporaryDir other;
    p.fake_files.program_folder = other.path().toStdString();
    if (d != nullptr) {
      ASSERT_TRUE(QDir(other.path()).mkdir(d));  // a folder where the file should be
    } else {
      p.fake_files.program_folder += "/missing";
    }
    p.log.Clear();
    SaveSettings(*w);
    // Each failure gives exactly one message, whichever of the two files could not be written.
    EXPECT_EQ(Messages(), std::vector<std::string>{"保存配置失败！"}) << (d ? d : "missing");
  }
}

TEST_F(SettingsFilesTest, InterruptedSaveLeavesThePreviousFileWhole) {
  Box(0)->setText("old");
  SaveSettings(*w);
  const std::string before = Bytes("catsrvps.dll"), before2 = Bytes("avifil32.dll");
  // Every write stops between its temporary file and the rename, as a kill there would.
  SettingsFileTestHooks().before_rename = [](const std::string&) { return false; };
  Box(0)->setText("new");
  w->ui.点播超过->setChecked(true);
  w->ui.超过点播数量->setText("77");
  p.log.Clear();
  SaveSettings(*w);
  EXPECT_EQ(Messages(), std::vector<std::string>{"保存配置失败！"});
  EXPECT_EQ(Bytes("catsrvps.dll"), before);
  EXPECT_EQ(Bytes("avifil32.dll"), before2);
  // QDir::Hidden includes dot files, so a temporary file left behind would appear in this list.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"avifil32.dll", "catsrvps.dll"}));
  SettingsFileTestHooks() = {};
  LoadSettings(*w);
  // The reload sees the first save's value, because the interrupted save replaced neither file.
  EXPECT_EQ(Box(0)->text(), "old");
}

// A line break can reach a settings box by paste, by drop or from the program; the box never
// keeps it, so that the apply saves what the box shows.
TEST_F(SettingsFilesTest, SettingsBoxesNeverHoldALineBreak) {
  std::vector<QLineEdit*> boxes;
  for (int i = 0; i < 15; ++i) boxes.push_back(Box(i));
  boxes.push_back(w->ui.超过点播数量);
  w->ui.点播超过->setChecked(true);
  for (QLineEdit* box : boxes) {
    const QString name = box->objectName();
    // Carriage returns and line feeds are both removed, so "a\r\nb\n" becomes "ab".
    box->setText("a\r\nb\n");  // as the program or an accessibility tool sets it
    EXPECT_EQ(box->text(), "ab") << name.toStdString();
    QApplication::clipboard()->setText(QString::fromUtf8("/声音/c.wav\r\n"));
    box->selectAll();
    box->paste();  // a path copied with its line end
    EXPECT_EQ(box->text(), QString::fromUtf8("/声音/c.wav")) << name.toStdString();
    box->setCursorPosition(1);
    // Inserting at position 1 keeps only the x. The text becomes "/x声音/c.wav", and the cursor
    // moves to 2, just after the x.
    box->insert("\nx\r");
    EXPECT_EQ(box->text(), QString::fromUtf8("/x声音/c.wav")) << name.toStdString();
    EXPECT_EQ(box->cursorPosition(), 2) << name.toStdString();
  }
  // 呼叫相隔时间编辑框 runs its range check on what remains.
  Box(12)->setText("5\n");
  EXPECT_EQ(Box(12)->text(), "5");
  p.log.Clear();
  SaveSettings(*w);
  EXPECT_EQ(Messages(), std::vector<std::string>{"应用成功"});
  EXPECT_EQ(GbkToUtf8(ReadIniValue(Path("catsrvps.dll"), Gbk("服务器"), Gbk("首句播放"))),
            "/x声音/c.wav");
  // 点播超过 is checked, so the second file receives the box text unchanged.
  EXPECT_EQ(GbkToUtf8(ReadIniValue(Path("avifil32.dll"), Gbk("服务器2"), Gbk("超过点播数量"))),
            "/x声音/c.wav");
  for (int i = 0; i < 15; ++i) Box(i)->clear();
  LoadSettings(*w);
  EXPECT_EQ(Box(6)->text(), QString::fromUtf8("/x声音/c.wav"));
  EXPECT_EQ(Box(12)->text(), "5");
}

// A settings file edited by hand may end its lines in LF, CR LF or CR CR LF: each loads the
// same values.
TEST_F(SettingsFilesTest, EveryLineEndLoadsTheSameValues) {
  for (const char* eol : {"\n", "\r\n", "\r\r\n"}) {
    std::string file = std::string("[服务器]") + eol;
    for (int i = 0; i < 15; ++i)
      file += std::string(kBoxes[i].first) + "=" + std::to_string(i) + eol;
    file += std::string("端口=8123") + eol + "报机号有百位=是" + eol + "分'区'的发音=是" + eol +
            "时钟周期的长度=是" + eol;
    WriteFile("catsrvps.dll", file);
    for (QCheckBox* b :
         {w->ui.百拾位选择框, w->ui.分区的发音选择框, w->ui.定时播放列表启动后播放选择框}) {
      b->setChecked(false);
    }
    LoadSettings(*w);
    // Names the line end in failure output: "\n" gives LF, "\r\n" gives CR LF through its second
    // character, and anything else gives CR CR LF.
    const std::string shown = eol[0] == '\n' ? "LF" : eol[1] == '\n' ? "CR LF" : "CR CR LF";
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Box(i)->text(), QString::number(i)) << shown;
    EXPECT_EQ(w->PortSettingText, "8123") << shown;
    EXPECT_TRUE(w->ui.百拾位选择框->isChecked()) << shown;
    EXPECT_TRUE(w->ui.分区的发音选择框->isChecked()) << shown;
    EXPECT_TRUE(w->ui.定时播放列表启动后播放选择框->isChecked()) << shown;
    p.log.Clear();
    SaveSettings(*w);
    EXPECT_EQ(Messages(), std::vector<std::string>{"应用成功"}) << shown;
    // The raw value read back is exactly "8123", so the save kept the loaded port without any
    // carriage return.
    EXPECT_EQ(ReadIniValue(Path("catsrvps.dll"), Gbk("服务器"), Gbk("端口")), "8123") << shown;
  }
}

// Start-up finds something other than a settings file at its place: it reads as absent, and
// the apply says it could not save.
TEST_F(SettingsFilesTest, NamedPipeInPlaceOfTheSettingsFile) {
  // Opening a FIFO for reading blocks until a writer opens it. If the load waited like that,
  // SIGALRM would end the process after 60 seconds instead of letting it hang.
  alarm(60);  // a read that waited for a writer would hang here
  ASSERT_EQ(mkfifo(Path("catsrvps.dll").c_str(), 0644), 0);
  for (int i = 0; i < 15; ++i) Box(i)->setText("x");
  w->PortSettingText = "8000";
  LoadSettings(*w);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Box(i)->text(), "");
  EXPECT_EQ(w->PortSettingText, "");
  p.log.Clear();
  SaveSettings(*w);
  EXPECT_EQ(Messages(), std::vector<std::string>{"保存配置失败！"});
  // Cancels the pending alarm, so it cannot fire during a later test.
  alarm(0);
}

}  // namespace
}  // namespace vexo
