// The timetable player on the virtual loop (the clock starts at 10:00:00) with a real vexo.mdb:
// due entries, missed and repeated minutes, nesting of long entries, the buttons, start-up.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/widget_text.h"
#include "support/schedule_fixture.h"
#include "support/table_read_lock.h"

namespace vexo {
namespace {

using Lines = std::vector<std::string>;

class SchedulePlayerTest : public ScheduleFixture {
 protected:
  // `rows`: INSERT statements of the timetable; the timer is started at 0 s.
  void Start(const std::string& rows, bool run_timer = true) {
    MakeDatabase(rows);
    Create();
    SetText(w->ui.定时播放前置播音, "lead.wav");
    p.fake_player.lengths = {{"lead.wav", 2}, {"a.wav", 3}, {"b.wav", 4}, {"c.wav", 5}};
    if (run_timer) w->ui.开启定时播放->click();
    p.log.Clear();
  }
  // Chords and opened clips with their times.
  Lines Played() const {
    Lines out;
    for (const std::string& line : p.log.Timeline()) {
      if (line.find(" chord") != std::string::npos || line.find(" open ") != std::string::npos) {
        out.push_back(line);
      }
    }
    return out;
  }
  // At `seconds` the desk adds an entry for 10:02 with `clip`, once `first` has run.
  void AddAt(
      double seconds, const char* clip, std::function<void()> first = [] {}) {
    loop.At(seconds, [this, clip, first] {
      first();
      w->ui.小时组合框->setCurrentIndex(11);  // "10"
      w->ui.分钟组合框->setCurrentIndex(3);   // "02"
      SetText(w->ui.定时地址编辑框, clip);
      w->ui.添加->click();
    });
  }
  static std::string Row(const char* time, const char* clip) {
    const std::string t = time;
    return "INSERT INTO 时间运行 VALUES ('" + t + "', '" + clip + "', '" + t.substr(0, 2) + "', '" +
           t.substr(3, 2) + "');";
  }
};

TEST_F(SchedulePlayerTest, DueEntriesPlayInTableOrderEachWithItsChordAndLeadIn) {
  Start(Row("10:02", "b.wav") + Row("10:01", "a.wav") + Row("11:01", "x.wav") +
        Row("10:01", "c.wav") + "INSERT INTO 时间运行 VALUES (':', 'empty.wav', '', '');");
  loop.RunUntil(200);
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open a.wav",  //
                             "65.0 chord", "65.0 open lead.wav", "67.0 open c.wav",  //
                             "120.0 chord", "120.0 open lead.wav", "122.0 open b.wav"}));
}

TEST_F(SchedulePlayerTest, EmptyTimetableOrNoDueEntrySendsNothing) {
  for (const std::string& rows : {std::string(), Row("09:01", "a.wav") + Row("10:00", "b.wav")}) {
    SCOPED_TRACE(rows);
    QFile::remove(QStringLiteral("vexo.mdb"));
    delete w.data();
    w = new MainWindow(p);
    Start(rows);
    loop.RunFor(600);
    EXPECT_EQ(Played(), Lines{});
  }
}

TEST_F(SchedulePlayerTest, EntryWithoutHourOrMinuteIsNeverDueNotEvenAtMidnight) {
  Start(Row("00:00", "a.wav") + "INSERT INTO 时间运行 VALUES (':', 'x.wav', '', '');" +
        "INSERT INTO 时间运行 VALUES ('00:', 'y.wav', '00', '');" +
        "INSERT INTO 时间运行 VALUES (':00', 'z.wav', NULL, '00');");
  loop.SetNow(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 30)));
  loop.RunUntil(130);  // ticks at 00:00:30 and 00:01:30
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open a.wav"}));
}

TEST_F(SchedulePlayerTest, OnlyWholeNumbersOfTheClocksRangeComeDue) {
  const struct {
    const char* hour;  // SQL literals as a hand-edited file may hold them
    const char* minute;
    int clock_hour;  // the clock's hour and minute that the tick sees
    int clock_minute;
    bool due;
  } cases[] = {
      {"'08'", "'05'", 8, 5, true},  // as the editor writes them
      {"'00'", "'00'", 0, 0, true},
      {"'23'", "'59'", 23, 59, true},
      {"' 7'", "'07 '", 7, 7, true},  // the database takes these for 7 (stored as integers)
      {"'abc'", "'05'", 0, 5, false},
      {"'08'", "'abc'", 8, 0, false},
      {"''", "'05'", 0, 5, false},
      {"'12abc'", "'05'", 12, 5, false},
      {"'7.5'", "'05'", 7, 5, false},
      {"4294967296", "5", 0, 5, false},   // 2**32
      {"4294967308", "5", 12, 5, false},  // 2**32 + 12
      {"8", "4294967301", 8, 5, false},
      {"-1", "5", 23, 5, false},
      {"24", "5", 0, 5, false},
      {"8", "60", 9, 0, false},
      {"-9223372036854775808", "5", 0, 5, false},
      {"-9223372036854775807", "-9223372036854775803", 0, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hour) + " " + c.minute);
    QFile::remove(QStringLiteral("vexo.mdb"));
    delete w.data();
    w = new MainWindow(p);
    Start(std::string("INSERT INTO 时间运行 VALUES ('x', 'a.wav', ") + c.hour + ", " + c.minute +
          ");");
    // The one tick, 60 s after the start, falls 30 s into the minute.
    loop.SetNow(QDateTime(QDate(2026, 12, 15), QTime(c.clock_hour, c.clock_minute).addSecs(-30)));
    loop.RunFor(70);
    Lines played;
    for (const std::string& line : Played()) played.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(played, c.due ? (Lines{"chord", "open lead.wav", "open a.wav"}) : Lines{});
  }
}

TEST_F(SchedulePlayerTest, MinuteWithoutATickIsNotCaughtUpAndAMinuteSeenTwicePlaysTwice) {
  Start(Row("10:01", "a.wav") + Row("10:03", "b.wav"), /*run_timer=*/false);
  // Started within 10:01: its first tick falls at 10:02:30.
  loop.At(90, [&] { w->ui.开启定时播放->click(); });
  // At 10:02:40 (160 s) the clock goes forward past 10:03 to 10:04:10: the tick at 210 s sees
  // 10:04:40, and 10:03 is never played for it.
  loop.At(160, [&] { loop.SetNow(QDateTime(QDate(2026, 12, 15), QTime(10, 4, 10))); });
  // At 10:05:50 (280 s) it goes back to 10:02:55: the tick at 330 s sees 10:03:45.
  loop.At(280, [&] { loop.SetNow(QDateTime(QDate(2026, 12, 15), QTime(10, 2, 55))); });
  // At 10:03:55 (340 s) back to 10:03:05: the tick at 390 s sees 10:03 again.
  loop.At(340, [&] { loop.SetNow(QDateTime(QDate(2026, 12, 15), QTime(10, 3, 5))); });
  loop.RunUntil(400);
  EXPECT_EQ(Played(), (Lines{"330.0 chord", "330.0 open lead.wav", "332.0 open b.wav",  //
                             "390.0 chord", "390.0 open lead.wav", "392.0 open b.wav"}));
}

TEST_F(SchedulePlayerTest, LongEntryNestsTheNextTickAndTheOuterWalkEndsAtTheRecordsetsEnd) {
  Start(Row("10:01", "long.wav") + Row("10:02", "b.wav") + Row("10:01", "c.wav"));
  p.fake_player.lengths["long.wav"] = 90;
  loop.RunUntil(250);
  // The tick at 120 s runs inside long.wav's wait (to 152 s) and walks the whole timetable; the
  // outer tick then finds the recordset at its end: c.wav, not yet reached, is not played.
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open long.wav",  //
                             "120.0 chord", "120.0 open lead.wav", "122.0 open b.wav"}));
  EXPECT_TRUE(w->记录集1.AtEnd());
  EXPECT_EQ(w->记录集1.RecordCount(), 3);
}

TEST_F(SchedulePlayerTest, StopDuringAPlayEndsLaterTicksOnly) {
  Start(Row("10:01", "a.wav") + Row("10:01", "b.wav") + Row("10:02", "c.wav"));
  loop.At(61, [&] { w->ui.停止定时播放->click(); });
  loop.RunUntil(600);
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open a.wav",  //
                             "65.0 chord", "65.0 open lead.wav", "67.0 open b.wav"}));
  EXPECT_EQ(w->时钟3->Interval(), 0);
}

TEST_F(SchedulePlayerTest, AddDuringAPlayReopensTheTableAndTheTickReadsNoFurther) {
  Start(Row("10:01", "a.wav") + Row("10:01", "b.wav"));
  AddAt(63, "c.wav");
  loop.RunUntil(130);
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open a.wav",  //
                             "120.0 chord", "120.0 open lead.wav", "122.0 open c.wav"}));
  EXPECT_EQ(ScheduleRows(), (Lines{"10:01|a.wav", "10:01|b.wav", "10:02|c.wav"}));
}

TEST_F(SchedulePlayerTest, ARefusedAddDuringAPlayLeavesTheTickItsRows) {
  Start(Row("10:01", "a.wav") + Row("10:01", "b.wav") + Row("10:02", "c.wav"));
  // The table dropped behind the program's back: every statement is refused.
  AddAt(63, "d.wav", [&] { Sql("DROP TABLE 时间运行;"); });
  loop.RunUntil(130);
  // The walk under way goes on to b.wav, and the next minute still has its entry.
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open a.wav",  //
                             "65.0 chord", "65.0 open lead.wav", "67.0 open b.wav",  //
                             "120.0 chord", "120.0 open lead.wav", "122.0 open c.wav"}));
  EXPECT_EQ(p.log.Count("message " + Gbk("数据错误!!!")), 1u);
  EXPECT_EQ(ScheduleRows(), (Lines{"10:01|a.wav", "10:01|b.wav", "10:02|c.wav"}));
}

// The add is saved, but another program takes the file before the table is read again: the
// entries that play are then those of the table as the add left it, as after a good read.
TEST_F(SchedulePlayerTest, AnAddDuringAPlayWhoseTableCannotBeReadAgainPlaysInItsMinute) {
  Start(Row("10:01", "a.wav") + Row("10:01", "b.wav"));
  TableReadLock lock;
  AddAt(63, "c.wav", [&] { ASSERT_TRUE(lock.Arm(w->数据库连接1, FilePath("vexo.mdb"))); });
  loop.RunUntil(130);
  EXPECT_TRUE(lock.Taken());
  EXPECT_EQ(p.log.Count("message " + Gbk("数据已保存，列表读取错误!!!")), 1u);
  // The walk under way ends where the list's fill left the rows, at their end.
  EXPECT_EQ(Played(), (Lines{"60.0 chord", "60.0 open lead.wav", "62.0 open a.wav",  //
                             "120.0 chord", "120.0 open lead.wav", "122.0 open c.wav"}));
  EXPECT_EQ(ScheduleRows(), (Lines{"10:01|a.wav", "10:01|b.wav", "10:02|c.wav"}));
  lock.Release();
}

TEST_F(SchedulePlayerTest, TimetableWithoutADatabaseTicksAndPlaysNothing) {
  Create();  // no vexo.mdb
  w->ui.开启定时播放->click();
  loop.RunUntil(300);
  EXPECT_EQ(Played(), Lines{});
}

TEST_F(SchedulePlayerTest, StartRestartsThePeriod) {
  Start(Row("10:01", "a.wav"));
  loop.At(30, [&] { w->ui.开启定时播放->click(); });
  loop.RunUntil(200);
  // Ticks at 90 s (10:01:30) and 150 s; none at 60 s.
  EXPECT_EQ(Played(), (Lines{"90.0 chord", "90.0 open lead.wav", "92.0 open a.wav"}));
}

TEST_F(SchedulePlayerTest, StartUpFollowsTheCheckBoxAndLaterChangesWaitForTheNextStart) {
  const struct {
    const char* flag;  // the settings file's value, nullptr: no file
    int interval;
  } cases[] = {{"是", 60000}, {"否", 0}, {nullptr, 0}};
  MakeDatabase(Row("10:01", "a.wav"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag ? c.flag : "no file");
    QFile::remove(QStringLiteral("catsrvps.dll"));
    if (c.flag) {
      ASSERT_TRUE(
          WriteIniValue("./catsrvps.dll", Gbk("服务器"), Gbk("时钟周期的长度"), Gbk(c.flag)));
    }
    delete w.data();
    w = new MainWindow(p);
    Create();
    EXPECT_EQ(w->时钟3->Interval(), c.interval);
    // Ticking the box and saving the settings leave the timer as it is.
    w->ui.定时播放列表启动后播放选择框->setChecked(c.interval == 0);
    w->ui.应用方案->click();
    w->ui.刷新配置->click();
    EXPECT_EQ(w->时钟3->Interval(), c.interval);
  }
}

}  // namespace
}  // namespace vexo
