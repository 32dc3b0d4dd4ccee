// The timetable editor on a real vexo.mdb in a temporary folder: add, modify, delete by the key
// in 小时加分钟编辑框, and the selection that loads an entry.
#include "schedule/schedule_editor.h"

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <thread>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "schedule/schedule_database.h"
#include "support/as_nobody.h"
#include "support/schedule_fixture.h"

namespace vexo {
namespace {

using Lines = std::vector<std::string>;

class ScheduleEditorTest : public ScheduleFixture {
 protected:
  void SetUp() override {
    ScheduleFixture::SetUp();
    MakeDatabase(kEntries);
    Create();
  }
  // A sound vexo.mdb with the three entries again, and a window started anew on it.
  void StartAnew() {
    QFile::remove(QString::fromStdString(FilePath("vexo.mdb")));
    MakeDatabase(kEntries);
    delete w.data();
    w = new MainWindow(p);
    Create();
  }
  // "" picks the empty item.
  void Choose(const std::string& hour, const std::string& minute) {
    w->ui.小时组合框->setCurrentIndex(hour.empty() ? 0 : 1 + std::stoi(hour));
    w->ui.分钟组合框->setCurrentIndex(minute.empty() ? 0 : 1 + std::stoi(minute));
  }
  void Select(int row) {
    w->ui.定时播放列表框->setCurrentItem(w->ui.定时播放列表框->topLevelItem(row));
  }
  void PressKey(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(w->ui.定时播放列表框, &press);
  }
  std::string Key() const { return Text(w->ui.小时加分钟编辑框); }
  std::string Path() const { return Text(w->ui.定时地址编辑框); }
  std::size_t Refusals() const { return p.log.Count("message " + Gbk("内容不能为空")); }
  std::size_t DataErrors() const { return p.log.Count("message " + Gbk("数据错误!!!")); }
  // What the player walks.
  Lines Held() const { return HeldEntries(*w); }
  // Everything a refused statement must leave as it was.
  Lines State() const {
    Lines state{Text(w->ui.小时组合框), Text(w->ui.分钟组合框), Key(), Path()};
    for (const Lines& part : {ScheduleRows(), Held()})
      state.insert(state.end(), part.begin(), part.end());
    return state;
  }

  static constexpr const char* kEntries =
      "INSERT INTO 时间运行 VALUES ('08:05', 'a.wav', '08', '05');"
      "INSERT INTO 时间运行 VALUES ('09:00', '', '09', '00');"
      "INSERT INTO 时间运行 VALUES ('08:05', 'c.wav', '08', '05');";
  const Lines initial{"08:05|a.wav|#8|#5", "09:00||#9|#0", "08:05|c.wav|#8|#5"};
};

TEST_F(ScheduleEditorTest, StartsWithTheHiddenKeyAndEmptyInputs) {
  EXPECT_EQ(Key(), Gbk("不可视"));
  EXPECT_TRUE(w->ui.小时加分钟编辑框->isHidden());
  EXPECT_EQ(Text(w->ui.小时组合框), "");
  EXPECT_EQ(Text(w->ui.分钟组合框), "");
  EXPECT_EQ(w->ui.小时组合框->count(), 25);
  EXPECT_EQ(w->ui.分钟组合框->count(), 61);
  EXPECT_EQ(Path(), "");
}

TEST_F(ScheduleEditorTest, AddWritesTheComposedTimeAndTheBoxesAsTheyAre) {
  const struct {
    const char* hour;
    const char* minute;
    const char* path;
    const char* key;
    const char* row;  // written, or nullptr: refused
  } cases[] = {
      {"23", "59", "d.wav", "23:59", "23:59|d.wav|#23|#59"},
      {"", "", "e.wav", ":", ":|e.wav||"},
      {"07", "", "f.wav", "07:", "07:|f.wav|#7|"},
      {"08", "05", "a.wav", "08:05", "08:05|a.wav|#8|#5"},  // the same time again: no warning
      {"10", "30", "", "10:30", nullptr},
  };
  Lines expected = initial;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Choose(c.hour, c.minute);
    SetText(w->ui.定时地址编辑框, c.path);
    const std::size_t refusals = Refusals();
    w->ui.添加->click();
    EXPECT_EQ(Key(), c.key);
    if (c.row) expected.push_back(c.row);
    EXPECT_EQ(Refusals(), refusals + (c.row ? 0 : 1));
    EXPECT_EQ(Timetable(), expected);
    EXPECT_EQ(ScheduleRows().size(), expected.size());
    EXPECT_EQ(Path(), c.path);  // the inputs keep their values
  }
}

TEST_F(ScheduleEditorTest, RefusedAddStillComposedTheKeySoDeleteActsOnIt) {
  Choose("08", "05");
  p.log.Clear();
  w->ui.添加->click();
  EXPECT_EQ(Refusals(), 1u);
  EXPECT_EQ(Timetable(), initial);
  w->ui.删除->click();
  EXPECT_EQ(Timetable(), Lines{"09:00||#9|#0"});
  EXPECT_EQ(ScheduleRows(), Lines{"09:00|"});
}

TEST_F(ScheduleEditorTest, ModifyAndDeleteBeforeAnySelectionChangeNothing) {
  SetText(w->ui.定时地址编辑框, "z.wav");
  w->ui.修改->click();
  w->ui.删除->click();
  EXPECT_EQ(Timetable(), initial);
  EXPECT_EQ(ScheduleRows(), (Lines{"08:05|a.wav", "09:00|", "08:05|c.wav"}));
  EXPECT_EQ(Key(), Gbk("不可视"));
  EXPECT_EQ(Path(), "");  // 删除 empties the path box all the same
}

TEST_F(ScheduleEditorTest, SelectLoadsTheTwoCellsAndModifyKeepsTheTime) {
  Select(1);
  EXPECT_EQ(Key(), "09:00");
  EXPECT_EQ(Path(), "");  // an empty 播放内容 loads an empty box
  Select(2);
  EXPECT_EQ(Key(), "08:05");
  EXPECT_EQ(Path(), "c.wav");
  EXPECT_EQ(Text(w->ui.小时组合框), "");  // the combo boxes are not set

  // Another hour and minute are chosen, then 修改: every row of the selected time gets the clip.
  Choose("11", "11");
  SetText(w->ui.定时地址编辑框, "new.wav");
  w->ui.修改->click();
  EXPECT_EQ(Timetable(), (Lines{"08:05|new.wav|#8|#5", "09:00||#9|#0", "08:05|new.wav|#8|#5"}));
  EXPECT_EQ(w->ui.定时播放列表框->currentItem(), nullptr);  // the rebuild dropped the selection
  EXPECT_EQ(Key(), "08:05");

  // 修改 with an empty path box empties the clip.
  SetText(w->ui.定时地址编辑框, "");
  w->ui.修改->click();
  EXPECT_EQ(Timetable()[0], "08:05||#8|#5");
}

TEST_F(ScheduleEditorTest, KeysAndMouseSelectButACurrentRowWithoutSelectionDoesNot) {
  QTreeWidget* list = w->ui.定时播放列表框;
  Choose("09", "00");
  SetText(w->ui.定时地址编辑框, "d.wav");
  w->ui.添加->click();
  // What the list does when it gets the keyboard focus: its first row current, none selected.
  list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                          QItemSelectionModel::NoUpdate);
  EXPECT_EQ(Key(), "09:00");
  EXPECT_EQ(Path(), "d.wav");
  // The arrow key moves to the next row and selects it.
  PressKey(Qt::Key_Down);
  EXPECT_EQ(Key(), "09:00");
  EXPECT_EQ(Path(), "");
  // The first row made current without selection again, then selected with the space bar.
  list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(Key(), "08:05");
  EXPECT_EQ(Path(), "a.wav");
  list->clearSelection();
  list->selectionModel()->setCurrentIndex(list->model()->index(2, 0),
                                          QItemSelectionModel::NoUpdate);
  EXPECT_EQ(Path(), "a.wav");
  PressKey(Qt::Key_Space);
  EXPECT_EQ(Key(), "08:05");
  EXPECT_EQ(Path(), "c.wav");
}

TEST_F(ScheduleEditorTest, DeleteRemovesEveryRowOfTheKeyAndASecondDeleteNothingMore) {
  Select(0);
  w->ui.删除->click();
  EXPECT_EQ(Timetable(), Lines{"09:00||#9|#0"});
  EXPECT_EQ(ScheduleRows(), Lines{"09:00|"});
  EXPECT_EQ(Key(), "08:05");
  EXPECT_EQ(Path(), "");
  w->ui.删除->click();
  EXPECT_EQ(Timetable(), Lines{"09:00||#9|#0"});
  EXPECT_EQ(ScheduleColumns(), (Lines{"时间 80", "播放内容 200"}));
}

TEST_F(ScheduleEditorTest, AnAddWaitsForALockThatAnotherProgramHoldsForAMoment) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(FilePath("vexo.mdb").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Choose("10", "30");
  SetText(w->ui.定时地址编辑框, "d.wav");
  const auto start = std::chrono::steady_clock::now();
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  w->ui.添加->click();
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_EQ(DataErrors(), 0u);
  Lines expected = initial;
  expected.push_back("10:30|d.wav|#10|#30");
  EXPECT_EQ(Timetable(), expected);
  EXPECT_EQ(ScheduleRows(), (Lines{"08:05|a.wav", "09:00|", "08:05|c.wav", "10:30|d.wav"}));
  EXPECT_EQ(Held(), ScheduleRows());
  EXPECT_GE(waited, std::chrono::milliseconds(500));
}

TEST_F(ScheduleEditorTest, ARefusedStatementSaysSoAndKeepsTheInputsTheListAndThePlayersRows) {
  const std::string path = FilePath("vexo.mdb");
  const std::string folder = FilePath("");
  sqlite3* other = nullptr;
  const struct {
    const char* name;
    std::function<void()> trouble;
    std::vector<const char*> buttons;
    bool as_user;     // the buttons clicked as a user who may not write what root may
    bool table_kept;  // the file's table can be read afterwards
  } cases[] = {
      // Held for longer than the connection waits: refused after the wait.
      {"locked",
       [&] {
         ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       {"添加"},
       false,
       false},
      {"read-only file",
       [&] {
         ASSERT_EQ(chmod(path.c_str(), 0444), 0);
         ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
         // As at start-up, by a user who may only read the file.
         AsNobody([&] { ASSERT_TRUE(w->数据库连接1.Open("vexo.mdb", "")); });
         ASSERT_EQ(sqlite3_db_readonly(w->数据库连接1.Handle(), "main"), 1);
         w->记录集1.Bind(&w->数据库连接1);
         ASSERT_TRUE(ReloadScheduleTable(*w));
       },
       {"添加", "修改", "删除"},
       false,
       true},
      // No journal can be made beside the file.
      {"read-only folder",
       [&] {
         ASSERT_EQ(chmod(path.c_str(), 0666), 0);
         ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
       },
       {"添加", "修改", "删除"},
       true,
       true},
      // The file may grow no further (a long path needs new pages; a delete needs none).
      {"full",
       [&] {
         ASSERT_EQ(sqlite3_exec(w->数据库连接1.Handle(), "PRAGMA max_page_count = 1", nullptr,
                                nullptr, nullptr),
                   SQLITE_OK);
       },
       {"添加", "修改"},
       false,
       true},
      {"file deleted",
       [&] { ASSERT_TRUE(QFile::remove(QString::fromStdString(path))); },
       {"添加", "修改", "删除"},
       false,
       false},
      {"table dropped",
       [&] { Sql("DROP TABLE 时间运行;"); },
       {"添加", "修改", "删除"},
       false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.trouble();
    for (const std::string name : c.buttons) {
      SCOPED_TRACE(name);
      QPushButton* button = name == "添加" ? w->ui.添加 : name == "修改" ? w->ui.修改 : w->ui.删除;
      if (button == w->ui.添加) {
        Choose("10", "30");
        ComposeScheduleTimeText(*w);  // the add's first step, whatever follows
      } else {
        Select(0);
      }
      SetText(w->ui.定时地址编辑框, std::string(20000, 'x') + ".wav");
      const Lines before = State();
      const std::size_t errors = DataErrors();
      if (c.as_user) {
        AsNobody([&] { button->click(); });
      } else {
        button->click();
      }
      EXPECT_EQ(DataErrors(), errors + 1);
      EXPECT_EQ(State(), before);
      if (c.table_kept) {
        EXPECT_EQ(Timetable(), initial);
      }
    }
    EXPECT_EQ(ScheduleRows(), (Lines{"08:05|a.wav", "09:00|", "08:05|c.wav"}));
    EXPECT_EQ(Held(), ScheduleRows());
    // The next case on a sound file and a window started anew.
    if (other) {
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
      other = nullptr;
    }
    chmod(folder.c_str(), 0700);
    StartAnew();
  }
}

}  // namespace
}  // namespace vexo
