// The range checks of 超过点播数量 and 呼叫相隔时间编辑框, and the MP3 folder buttons.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include "app/settings.h"
#include "common/gbk.h"
#include "common/ini_file.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

// Every refused value of 超过点播数量 must raise exactly this text, compared as a whole entry of
// Messages().
const char kLimitMessage[] = "对不起，本软件最多只能控制100台机器！";
const char kIntervalMessage[] = "对不起，呼叫相隔不能大于1天时间！默认设置20秒！";

// Points the program folder at a fresh temporary directory, so the one test here that reads a
// settings file sees only the file it wrote itself.
class SettingsLimitsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    p.fake_files.program_folder = folder.path().toStdString();
  }
  // Sends one key press per character and records the box text as soon as each press returns. The
  // key code is Qt::Key_0 plus the digit value, so only digits map to their own key, and both
  // callers pass digits only.
  void Type(QLineEdit* box, const QString& keys) {
    for (QChar c : keys) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &press);
      // Recorded after sendEvent returns, so a refused value shows as the text put back in its
      // place, not as the refused text.
      typed.push_back(box->text());
    }
  }
  QTemporaryDir folder;
  QStringList typed;  // the box text after each key
};

// Non-numbers, zero, negatives and the empty text pass. Only numbers above each box's limit are
// refused, and the refused box is set back to a fixed value: 999 for 超过点播数量 and 20 for the
// interval.
TEST_F(SettingsLimitsTest, ValuesAboveTheLimitAreRefused) {
  const struct {
    QLineEdit* Ui::MainWindowForm::*box;
    const char* text;
    const char* message;  // nullptr: accepted
    const char* after;
  } cases[] = {
      {&Ui::MainWindowForm::超过点播数量, "9999", nullptr, "9999"},
      {&Ui::MainWindowForm::超过点播数量, "10000", kLimitMessage, "999"},
      {&Ui::MainWindowForm::超过点播数量, " 2147483648x", kLimitMessage, "999"},
      {&Ui::MainWindowForm::超过点播数量, "0", nullptr, "0"},
      {&Ui::MainWindowForm::超过点播数量, "-99999", nullptr, "-99999"},
      {&Ui::MainWindowForm::超过点播数量, "很多", nullptr, "很多"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "86000", nullptr, "86000"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "86001", kIntervalMessage, "20"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "86400", kIntervalMessage, "20"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "0", nullptr, "0"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "-100000", nullptr, "-100000"},
      {&Ui::MainWindowForm::呼叫相隔时间编辑框, "", nullptr, ""},
  };
  for (const auto& c : cases) {
    // The member pointer picks the box for this case out of the form.
    QLineEdit* box = w->ui.*c.box;
    // Setting "1" first makes the case text a real change, even when the previous case left the
    // same text, so the check runs for every case.
    box->setText("1");
    // Cleared after the "1", so only messages raised by the case text itself are counted.
    p.log.Clear();
    box->setText(QString::fromUtf8(c.text));
    // One message at most: the value put back passes the check it raises in turn.
    EXPECT_EQ(Messages(),
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.text;
    // For example, "10000" is refused, and the box shows "999", which passes when checked again,
    // so there is one message and not two.
    EXPECT_EQ(box->text(), QString::fromUtf8(c.after)) << c.text;
  }
}

// Four digits stay under the limit. The fifth makes "12345", which is refused at once, so the box
// never shows it after that key press.
TEST_F(SettingsLimitsTest, TypingRefusesAtTheFifthDigit) {
  // Starts from an empty box and a clean log, so the texts in typed begin with the first digit.
  w->ui.超过点播数量->clear();
  p.log.Clear();
  Type(w->ui.超过点播数量, "1234");
  EXPECT_TRUE(Messages().empty());
  Type(w->ui.超过点播数量, "5");
  EXPECT_EQ(typed, QStringList({"1", "12", "123", "1234", "999"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{kLimitMessage});
}

TEST_F(SettingsLimitsTest, BoxHoldsTheRefusedValueWhileTheMessageIsOpen) {
  // The fake message box stays open for two virtual seconds. The sample taken at 1.0 s falls
  // inside that time, so setText only returns once the message has closed.
  p.fake_dialogs.message_box_seconds = 2;
  QString during;
  loop.At(1.0, [&] { during = w->ui.呼叫相隔时间编辑框->text(); });
  w->ui.呼叫相隔时间编辑框->setText("90000");
  EXPECT_EQ(during, "90000");
  EXPECT_EQ(w->ui.呼叫相隔时间编辑框->text(), "20");
}

TEST_F(SettingsLimitsTest, StoredIntervalAboveTheLimitIsRefusedDuringTheLoad) {
  // Written as GBK because the loader reads GBK bytes. The value 86001 is one above the largest
  // interval the box accepts.
  std::ofstream(folder.path().toStdString() + "/catsrvps.dll", std::ios::binary)
      << Utf8ToGbk("[服务器]\n呼叫相隔时间=86001\nMP3读取路径=m\n");
  // Logs each key read into the same log as the messages, so their relative order can be checked.
  SettingsFileTestHooks().on_read = [&](const std::string&, const std::string&,
                                        const std::string& key) {
    p.log.Add("read " + GbkToUtf8(key));
  };
  Create();
  // Reset at once, because the hook captures this test's log by reference.
  SettingsFileTestHooks() = {};
  std::vector<std::string> around;
  bool after_interval = false;
  // Keeps the read of the interval key and the three entries after it. The message must open and
  // close before the next key is read, so the check runs in the middle of the load.
  for (const std::string& e : p.log.Whats()) {
    if (e == "read 呼叫相隔时间") after_interval = true;
    if (after_interval && around.size() < 4) around.push_back(e);
  }
  EXPECT_EQ(around,
            (std::vector<std::string>{"read 呼叫相隔时间", "message " + Gbk(kIntervalMessage),
                                      "message closed", "read MP3读取路径"}));
  EXPECT_EQ(w->ui.呼叫相隔时间编辑框->text(), "20");
  // The file keeps its value until the next apply.
  EXPECT_EQ(ReadIniValue(folder.path().toStdString() + "/catsrvps.dll", Gbk("服务器"),
                         Gbk("呼叫相隔时间")),
            "86001");
}

TEST_F(SettingsLimitsTest, FolderButtonsFillTheirBoxUnlessCancelled) {
  const struct {
    QPushButton* Ui::MainWindowForm::*button;
    QLineEdit* Ui::MainWindowForm::*box;
  } buttons[] = {
      {&Ui::MainWindowForm::按钮5, &Ui::MainWindowForm::MP3读取路径框},
      {&Ui::MainWindowForm::按钮10, &Ui::MainWindowForm::MP3上传路径框},
  };
  for (const auto& b : buttons) {
    QLineEdit* box = w->ui.*b.box;
    box->setText("before");
    // Answers are used one per click, in order: the first click gets the path, and the second gets
    // nullopt, which the fake dialog treats as a cancel.
    p.fake_dialogs.folder_answers = {Gbk("/home/网吧/音乐"), std::nullopt};
    (w->ui.*b.button)->click();
    EXPECT_EQ(box->text(), QStringLiteral("/home/网吧/音乐"));
    (w->ui.*b.button)->click();  // cancelled
    EXPECT_EQ(box->text(), QStringLiteral("/home/网吧/音乐"));
  }
  // Two buttons with one answered and one cancelled click each give a count of two for both
  // entries.
  EXPECT_EQ(p.log.Count("folder [] " + Gbk("/home/网吧/音乐")), 2u);
  EXPECT_EQ(p.log.Count("folder [] (cancelled)"), 2u);
}

}  // namespace
}  // namespace vexo
