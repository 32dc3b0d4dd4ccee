// The timetable editor on a real vexo.mdb in a temporary folder: add, modify, delete by the key
// in 小时加分钟编辑框, and the selection that loads an entry.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "support/schedule_fixture.h"

namespace vexo {
namespace {

using Lines = std::vector<std::string>;

class ScheduleEditorTest : public ScheduleFixture {
 protected:
  void SetUp() override {
    ScheduleFixture::SetUp();
    MakeDatabase(
        "INSERT INTO 时间运行 VALUES ('08:05', 'a.wav', '08', '05');"
        "INSERT INTO 时间运行 VALUES ('09:00', '', '09', '00');"
        "INSERT INTO 时间运行 VALUES ('08:05', 'c.wav', '08', '05');");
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

}  // namespace
}  // namespace vexo
