// A change that the database carries out while another program takes the file before the table
// is read again, in the staff window and in the timetable: the list and the entries that play
// show what the file now holds, as a good read would, and the user is told that it was saved.
#include <QDir>
#include <QPushButton>
#include <functional>

#include "schedule/schedule_database.h"
#include "schedule/schedule_editor.h"
#include "support/schedule_fixture.h"
#include "support/staff_fixture.h"

namespace vexo {
namespace {

using Lines = std::vector<std::string>;

enum class Window { kStaff, kTimetable };

class SavedChangeTest : public StaffTest {
 protected:
  void SetUp() override {
    StaffTest::SetUp();
    saved_cwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));  // where the main window opens vexo.mdb
    Start();
  }
  void TearDown() override {
    StaffTest::TearDown();
    QDir::setCurrent(saved_cwd_);
  }

  // The file with its rows again; both windows opened on it, as at 10:00:00 with the timetable
  // running: its first tick comes at 10:01:00.
  void Start() {
    Exec(
        "DELETE FROM 员工信息; DELETE FROM sqlite_sequence; DELETE FROM 时间运行;"
        "INSERT INTO 员工信息 (员工编号, 姓名) VALUES ('A-07', '旧'), ('B-01', '乙'), "
        "('A-07', '丙');"
        "INSERT INTO 时间运行 VALUES ('10:01', 'a.wav', '10', '01'), "
        "('10:05', 'b.wav', '10', '05'), ('10:01', 'c.wav', '10', '01');");
    loop.SetNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Create();
    // The other program holds the file for longer than any wait: how long the connection waits
    // plays no part here, and a short wait keeps the test quick.
    ASSERT_EQ(sqlite3_busy_timeout(w->数据库连接1.Handle(), 100), SQLITE_OK);
    w->ui.开启定时播放->click();
    OpenWindow();
    p.log.Clear();
  }
  void StartAnew() {
    ReleaseFile();
    staff.reset();
    delete w.data();
    w = new MainWindow(p);
    Start();
  }

  QTreeWidget* List(Window window) const {
    return window == Window::kStaff ? staff->ui.员工资料列表框 : w->ui.定时播放列表框;
  }
  QPushButton* Button(Window window, const char* name) const {
    const QString text = QString::fromUtf8(name);
    return window == Window::kStaff ? staff->findChild<QPushButton*>(text)
                                    : w->findChild<QPushButton*>(text);
  }
  // The list's rows: the timetable's two cells, the staff list's first three (序号, 编号, 姓名).
  Lines Listed(Window window) const {
    if (window == Window::kTimetable) return ScheduleFixture::Rows(List(window));
    Lines rows;
    QTreeWidget* list = List(window);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = list->topLevelItem(r);
      rows.push_back((item->text(0) + '|' + item->text(1) + '|' + item->text(2)).toStdString());
    }
    return rows;
  }
  // The inputs: the staff form's fourteen, or the timetable's hour, minute, key and path.
  Lines Inputs(Window window) {
    if (window == Window::kStaff) return Form();
    return {Text(w->ui.小时组合框), Text(w->ui.分钟组合框), Text(w->ui.小时加分钟编辑框),
            Text(w->ui.定时地址编辑框)};
  }
  void Select(Window window, int row) {
    List(window)->setCurrentItem(List(window)->topLevelItem(row));
  }
  // The clips that played (the timetable has no lead-in here).
  Lines Played() const {
    Lines clips;
    for (const std::string& what : p.log.Whats("open ")) {
      if (what.size() > 5) clips.push_back(what.substr(5));
    }
    return clips;
  }
  // What the player walks.
  Lines Held() const { return ScheduleFixture::HeldEntries(*w); }

 private:
  QString saved_cwd_;
};

Lines Staff(const std::string& number, const std::string& name, const std::string& remark = "") {
  Lines record(14, "");
  record[0] = number;
  record[1] = name;
  record[10] = remark;
  return record;
}

TEST_F(SavedChangeTest, TheListAndTheEntriesThatPlayShowWhatTheFileNowHolds) {
  const Lines added = Staff("C-09", "丁", "新来");
  const Lines changed = Staff("A-07", "新名", "改过");
  const struct {
    Window window;
    const char* button;
    std::function<void()> input;  // what the user does before each click
    int clicks;                   // each one saved, its list not read again
    Lines listed;                 // the list afterwards
    Lines inputs;                 // the inputs afterwards
    int select;                   // then this row is selected,
    Lines selected;               // which puts these into the inputs
    Lines played;                 // the clips due at 10:01 that the next tick plays (the staff
                                  // window leaves the timetable's a.wav and c.wav)
  } cases[] = {
      // A second 添加 is listed too, with its own key: nothing hides it.
      {Window::kStaff,
       "添加",
       [&] { FillForm(added); },
       2,
       {"1|A-07|旧", "2|B-01|乙", "3|A-07|丙", "4|C-09|丁", "5|C-09|丁"},
       Lines(14, ""),
       4,
       added,
       {"a.wav", "c.wav"}},
      // Both records of the number.
      {Window::kStaff,
       "修改",
       [&] {
         Select(Window::kStaff, 2);
         FillForm(changed);
       },
       1,
       {"1|A-07|新名", "2|B-01|乙", "3|A-07|新名"},
       Lines(14, ""),
       2,
       changed,
       {"a.wav", "c.wav"}},
      // Both records of the number.
      {Window::kStaff,
       "删除",
       [&] { Select(Window::kStaff, 0); },
       1,
       {"2|B-01|乙"},
       Lines(14, ""),
       0,
       Staff("B-01", "乙"),
       {"a.wav", "c.wav"}},
      // The inputs keep their values, so that the same entry can be added twice: it then plays
      // twice, and the list shows it twice.
      {Window::kTimetable,
       "添加",
       [&] {
         w->ui.小时组合框->setCurrentIndex(11);  // "10"
         w->ui.分钟组合框->setCurrentIndex(2);   // "01"
         SetText(w->ui.定时地址编辑框, "d.wav");
         ComposeScheduleTimeText(*w);  // the add's first step, whatever follows
       },
       2,
       {"10:01|a.wav", "10:05|b.wav", "10:01|c.wav", "10:01|d.wav", "10:01|d.wav"},
       {"10", "01", "10:01", "d.wav"},
       3,
       {"10", "01", "10:01", "d.wav"},
       {"a.wav", "c.wav", "d.wav", "d.wav"}},
      // Every entry of the time, here and below.
      {Window::kTimetable,
       "修改",
       [&] {
         Select(Window::kTimetable, 0);
         SetText(w->ui.定时地址编辑框, "z.wav");
       },
       1,
       {"10:01|z.wav", "10:05|b.wav", "10:01|z.wav"},
       {"", "", "10:01", "z.wav"},
       2,
       {"", "", "10:01", "z.wav"},
       {"z.wav", "z.wav"}},
      {Window::kTimetable,
       "删除",
       [&] { Select(Window::kTimetable, 0); },
       1,
       {"10:05|b.wav"},
       {"", "", "10:01", ""},
       0,
       {"", "", "10:05", "b.wav"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button + std::string(c.window == Window::kStaff ? " staff" : " timetable"));
    QPushButton* button = Button(c.window, c.button);
    const Lines staff_listed = Listed(Window::kStaff);
    const Lines timetable_listed = Listed(Window::kTimetable);
    const Lines held = Held();

    // Refused while the other program holds the file: what was typed stays, and so do both
    // lists and the entries that play.
    c.input();
    const Lines typed = Inputs(c.window);
    {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open(db_path.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
      button->click();
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }
    EXPECT_EQ(Messages(), Lines{"数据错误!!!"});
    EXPECT_EQ(Inputs(c.window), typed);
    EXPECT_EQ(Listed(Window::kStaff), staff_listed);
    EXPECT_EQ(Listed(Window::kTimetable), timetable_listed);
    EXPECT_EQ(Held(), held);

    // Saved, and the file taken the moment the table is read again.
    for (int click = 0; click < c.clicks; ++click) {
      if (click > 0) c.input();
      p.log.Clear();
      TakeFileAtTheNextTableRead();
      button->click();
      EXPECT_TRUE(FileTaken());
      ReleaseFile();
      EXPECT_EQ(Messages(), Lines{"数据已保存，列表读取错误!!!"});
    }
    EXPECT_EQ(Listed(c.window), c.listed);
    EXPECT_EQ(Inputs(c.window), c.inputs);
    if (c.window == Window::kStaff) {
      EXPECT_FALSE(PhotoShown());
    }
    // As after a rebuild.
    EXPECT_TRUE(List(c.window)->selectedItems().isEmpty());
    EXPECT_EQ(List(c.window)->currentItem(), nullptr);
    Select(c.window, c.select);
    EXPECT_EQ(Inputs(c.window), c.selected);
    p.log.Clear();
    loop.RunFor(70);
    EXPECT_EQ(Played(), c.played);

    // What a good read of the file then shows.
    const Lines staff_shown = ScheduleFixture::Rows(List(Window::kStaff));
    const Lines timetable_shown = Listed(Window::kTimetable);
    const Lines played_rows = Held();
    ASSERT_TRUE(ReloadStaffTable(*staff));
    ASSERT_TRUE(ReloadScheduleTable(*w));
    EXPECT_EQ(ScheduleFixture::Rows(List(Window::kStaff)), staff_shown);
    EXPECT_EQ(Listed(Window::kTimetable), timetable_shown);
    EXPECT_EQ(Held(), played_rows);
    EXPECT_EQ(Held(), timetable_shown);
    StartAnew();
  }
}

}  // namespace
}  // namespace vexo
