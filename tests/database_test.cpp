// The database layer and the timetable's list on real SQLite files in a temporary folder:
// opening at start-up, the list fill of both callers, parameters, and recordset snapshots.
#include "database/database.h"

#include <QPushButton>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "database/list_fill.h"
#include "schedule/schedule_database.h"
#include "support/schedule_fixture.h"

namespace vexo {
namespace {

using Lines = std::vector<std::string>;

// Fixture for the database tests, built on ScheduleFixture, which supplies the window, the log and
// the database helpers used below.
class DatabaseTest : public ScheduleFixture {
 protected:
  // Counts the log entries that are exactly "message " followed by the data-error text. The text
  // is passed through Gbk so it is compared as the same bytes the window logs.
  std::size_t DataErrors() const { return p.log.Count("message " + Gbk("数据错误!!!")); }
};

// Each case leaves a vexo.mdb that cannot be opened as a database, and then starts a fresh window
// on it. Opening must give exactly one data error and leave the recordset unbound.
TEST_F(DatabaseTest, MissingOrForeignFileIsADataErrorAndAListWithoutColumns) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no vexo.mdb at all
  } cases[] = {
      {"missing", nullptr},
      {"text file", "Standard Jet DB\n"},
      {"empty file", ""},
      {"folder", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both removals are needed because an earlier case may have left either a file or a folder
    // under the name. rmdir only removes an empty folder.
    QFile::remove(QStringLiteral("vexo.mdb"));
    QDir().rmdir(QStringLiteral("vexo.mdb"));
    // The empty-file case writes a zero-byte file. The cases with a null content write nothing
    // here.
    if (c.content) std::ofstream(FilePath("vexo.mdb"), std::ios::binary) << c.content;
    // The folder case makes a directory that takes the database's name, so any later attempt to
    // open it finds a folder.
    if (std::string(c.name) == "folder") QDir().mkdir(QStringLiteral("vexo.mdb"));
    // A new window for each case, so Create starts without anything an earlier case bound or
    // listed.
    delete w.data();
    w = new MainWindow(p);
    // The log is cleared after the window is built, so the count below sees only what Create
    // logged.
    p.log.Clear();
    Create();
    EXPECT_EQ(DataErrors(), 1u);
    EXPECT_FALSE(w->记录集1.Bound());
    EXPECT_EQ(w->ui.定时播放列表框->columnCount(), 0);
    EXPECT_EQ(w->ui.定时播放列表框->topLevelItemCount(), 0);
    // The editor and a reload on the unbound recordset end at once and change nothing.
    SetText(w->ui.定时地址编辑框, "a.wav");
    // Add and delete both run against the unbound recordset. The repeated checks after them show
    // that neither one logs a second error or builds columns.
    w->ui.添加->click();
    w->ui.删除->click();
    EXPECT_EQ(w->ui.定时播放列表框->columnCount(), 0);
    EXPECT_EQ(DataErrors(), 1u);
  }
  // The last case was the folder, and it is still a folder after opening and editing.
  EXPECT_TRUE(QFileInfo(QStringLiteral("vexo.mdb")).isDir());  // never replaced by a database
}

// The fake message box stays open for 5 seconds of loop time. The click scheduled at second 2
// therefore falls while the data error is still being shown.
TEST_F(DatabaseTest, WindowEventsRunWhileTheDataErrorIsShown) {
  p.fake_dialogs.message_box_seconds = 5;
  loop.At(2, [&] {
    SetText(w->ui.请服务员到服务台框, "waiter.wav");
    w->ui.请服务员到服务台->click();
  });
  Create();
  // The open appears at 2.0, before the box closes, and the last log entry is the box closing.
  // Together these show that the window's buttons ran during the message.
  EXPECT_EQ(p.log.Timeline("open"), Lines{"2.0 open waiter.wav"});
  EXPECT_EQ(p.log.Whats().back(), "message closed");
}

// The rows are inserted as 09:30 and then 08:05. The list shows them in that order, unsorted, with
// widths 80 and 200 and only the first two of the four fields.
TEST_F(DatabaseTest, TimetableListShowsTheFirstTwoColumnsInTableOrder) {
  MakeDatabase(
      "INSERT INTO 时间运行 VALUES ('09:30', 'b.wav', '09', '30');"
      "INSERT INTO 时间运行 VALUES ('08:05', 'sound/a.wav', '08', '05');");
  Create();
  EXPECT_EQ(DataErrors(), 0u);
  EXPECT_EQ(ScheduleColumns(), (Lines{"时间 80", "播放内容 200"}));
  EXPECT_EQ(ScheduleRows(), (Lines{"09:30|b.wav", "08:05|sound/a.wav"}));
  // 小时 and 分钟 read back as integers.
  EXPECT_EQ(Timetable(), (Lines{"09:30|b.wav|#9|#30", "08:05|sound/a.wav|#8|#5"}));
}

TEST_F(DatabaseTest, EmptyTableGivesTheTwoTitledColumnsAndNoRows) {
  MakeDatabase();
  // The three columns set here are replaced, so the list ends with 2.
  w->ui.定时播放列表框->setColumnCount(3);  // whatever the list had goes
  Create();
  EXPECT_EQ(ScheduleColumns(), (Lines{"时间 80", "播放内容 200"}));
  // ListColumnCount follows the list's column count after the fill.
  EXPECT_EQ(w->ListColumnCount, 2);
  EXPECT_EQ(ScheduleRows(), Lines{});
}

// The file is a readable database, so the recordset binds and no message appears. Only the
// timetable itself is missing, which leaves no columns at all.
TEST_F(DatabaseTest, TableWithoutTheTimetableShowsNoColumnAndNoMessage) {
  Sql("CREATE TABLE other (x TEXT);");
  Create();
  EXPECT_EQ(DataErrors(), 0u);
  EXPECT_TRUE(w->记录集1.Bound());
  EXPECT_EQ(w->ui.定时播放列表框->columnCount(), 0);
  EXPECT_EQ(w->ListColumnCount, 0);
}

// In the first case the INTEGER column turns '0042' into 42, and the list shows it in decimal. A
// NULL cell shows as empty. The second case has only one field, so there is only one column, and
// its TEXT type keeps '0042' as typed.
TEST_F(DatabaseTest, IntegerColumnShowsDecimalAndOneFieldTableOneColumn) {
  const struct {
    const char* table;
    const char* rows;
    Lines columns;
    Lines cells;
  } cases[] = {
      {"CREATE TABLE 时间运行 (时间 INTEGER, 播放内容 TEXT, 小时 TEXT);",
       "INSERT INTO 时间运行 VALUES ('0042', 'x', '7'); INSERT INTO 时间运行 VALUES (-3, NULL, "
       "'');",
       {"时间 80", "播放内容 200"},
       {"42|x", "-3|"}},
      {"CREATE TABLE 时间运行 (时间 TEXT);",
       "INSERT INTO 时间运行 VALUES ('0042');",
       {"时间 80"},
       {"0042"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // The previous case's file goes first, so each CREATE TABLE runs on an empty database instead
    // of meeting the table made before.
    QFile::remove(QStringLiteral("vexo.mdb"));
    Sql(std::string(c.table) + c.rows);
    delete w.data();
    w = new MainWindow(p);
    Create();
    EXPECT_EQ(ScheduleColumns(), c.columns);
    EXPECT_EQ(ScheduleRows(), c.cells);
  }
}

TEST_F(DatabaseTest, QuotesInAPathAreStoredAndListedAsTyped) {
  MakeDatabase();
  Create();
  // The path has quotes, a semicolon and SQL words in it. It must come back byte for byte in both
  // the table and the list.
  const std::string path = Gbk("/home/网吧/it's \"new\"; DROP TABLE 时间运行; --.wav");
  w->ui.小时组合框->setCurrentIndex(9);  // "08"
  w->ui.分钟组合框->setCurrentIndex(6);  // "05"
  SetText(w->ui.定时地址编辑框, path);
  w->ui.添加->click();
  // It is typed in GBK but read back here as UTF-8. The hour and minute, stored as 8 and 5, show
  // as integers.
  EXPECT_EQ(Timetable(), Lines{"08:05|/home/网吧/it's \"new\"; DROP TABLE 时间运行; --.wav|#8|#5"});
  EXPECT_EQ(ScheduleRows(), Lines{"08:05|/home/网吧/it's \"new\"; DROP TABLE 时间运行; --.wav"});
  // The same text as a key finds the row.
  SetText(w->ui.定时地址编辑框, Gbk("b'\".wav"));
  w->ui.修改->click();
  EXPECT_EQ(ScheduleRows(), Lines{"08:05|b'\".wav"});
}

// A dragged width and extra columns are both undone by the refill that follows an add.
TEST_F(DatabaseTest, AfterEveryEditTheListHasTwoColumnsAndOneRowPerRecord) {
  MakeDatabase("INSERT INTO 时间运行 VALUES ('01:02', 'a.wav', '01', '02');");
  Create();
  QTreeWidget* list = w->ui.定时播放列表框;
  list->setColumnWidth(1, 30);  // a dragged width
  list->setColumnCount(5);
  SetText(w->ui.定时地址编辑框, "b.wav");
  w->ui.添加->click();
  EXPECT_EQ(ScheduleColumns(), (Lines{"时间 80", "播放内容 200"}));
  // The hour and minute boxes were never set, so the new row's time is just the colon between two
  // empty parts.
  EXPECT_EQ(ScheduleRows(), (Lines{"01:02|a.wav", ":|b.wav"}));
}

// The list fill of the staff window, on its own list.
TEST(StaffListFill, OneColumnPerFieldFortyThenSeventyAndAnUntitledColumnWithoutFields) {
  // Staff widths: column 0 is 40 wide and every other column is 70.
  const ListFillRule staff{0, [](int k) { return k == 0 ? 40 : 70; }, true};
  QTreeWidget list;
  int32_t count = -1;
  Recordset unbound;
  // Even on an unbound recordset the staff rule makes one untitled column of width 40, counted as
  // 1. The " 40" is an empty title followed by the width.
  FillListFromRecordset(&list, unbound, staff, count);
  EXPECT_EQ(ScheduleFixture::Columns(&list), Lines{" 40"});
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list.topLevelItemCount(), 0);

  // The schedule's rule on the same recordset makes no column at all.
  FillListFromRecordset(&list, unbound, ScheduleListRule(), count);
  EXPECT_EQ(list.columnCount(), 0);
  EXPECT_EQ(count, 0);
}

class StaffTableTest : public ScheduleFixture {};

// Every field of the staff table becomes a column, 15 in all. 序号 comes first, and it reads 1 and 2
// for the two rows. Fields left unset show as empty cells between the separators.
TEST_F(StaffTableTest, StaffTableListsEveryColumnWithItsKeyInDecimal) {
  MakeDatabase(
      "INSERT INTO 员工信息 (员工编号, 姓名, 离职时间) VALUES ('007', '张三', '2026-01-01');"
      "INSERT INTO 员工信息 (员工编号, 姓名) VALUES ('008', '李四');");
  DatabaseConnection db;
  ASSERT_TRUE(db.Open("vexo.mdb", ""));
  Recordset records;
  records.Bind(&db);
  ASSERT_TRUE(records.OpenTable(Gbk("员工信息")));
  const ListFillRule staff{0, [](int k) { return k == 0 ? 40 : 70; }, true};
  QTreeWidget list;
  int32_t count = 0;
  FillListFromRecordset(&list, records, staff, count);
  EXPECT_EQ(count, 15);
  const Lines columns = Columns(&list);
  ASSERT_EQ(columns.size(), 15u);
  EXPECT_EQ(columns[0], "序号 40");
  EXPECT_EQ(columns[1], "员工编号 70");
  EXPECT_EQ(columns[14], "离职时间 70");
  const Lines rows = Rows(&list);
  EXPECT_EQ(rows, (Lines{"1|007|张三||||||||||||2026-01-01", "2|008|李四||||||||||||"}));
}

// Three timetable rows whose 小时 and 分钟 hold '00', the empty text, NULL and 'x'. These cover the
// readings of ValueInteger that give a number and those that give none.
class RecordsetTest : public ScheduleFixture {
 protected:
  void SetUp() override {
    ScheduleFixture::SetUp();
    MakeDatabase(
        "INSERT INTO 时间运行 VALUES ('08:00', '甲.wav', '08', '00');"
        "INSERT INTO 时间运行 VALUES ('09:00', 'b.wav', '09', '');"
        "INSERT INTO 时间运行 VALUES ('10:00', 'c.wav', NULL, 'x');");
    ASSERT_TRUE(db.Open("vexo.mdb", ""));
    records.Bind(&db);
    ASSERT_TRUE(records.OpenTable(Gbk("时间运行")));
  }
  DatabaseConnection db;
  Recordset records;
};

// Any index outside 0 to 3 has an empty field name, and an unknown name has index -1. Once past
// the last record, MoveNext stays at the end, and every value reads as empty text or as no number.
TEST_F(RecordsetTest, FieldsByIndexAndNameAndValuesPastTheEnd) {
  EXPECT_EQ(records.RecordCount(), 3);
  EXPECT_EQ(records.FieldName(0), Gbk("时间"));
  EXPECT_EQ(records.FieldName(3), Gbk("分钟"));
  EXPECT_EQ(records.FieldName(4), "");
  EXPECT_EQ(records.FieldName(-1), "");
  EXPECT_EQ(records.FieldType(0), Recordset::kText);
  EXPECT_EQ(records.FieldType(2), Recordset::kInteger);
  EXPECT_EQ(records.FieldIndex(Gbk("播放内容")), 1);
  EXPECT_EQ(records.FieldIndex("nothing"), -1);

  records.MoveFirst();
  EXPECT_EQ(records.ValueText(Gbk("播放内容")), Gbk("甲.wav"));
  EXPECT_EQ(records.ValueInteger(Gbk("小时")), 8);
  EXPECT_EQ(records.ValueInteger(Gbk("分钟")), 0);  // 0 is a minute
  records.MoveNext();
  EXPECT_EQ(records.ValueInteger(Gbk("分钟")), std::nullopt);  // the empty text
  records.MoveNext();
  EXPECT_EQ(records.ValueInteger(Gbk("小时")), std::nullopt);  // NULL
  EXPECT_EQ(records.ValueInteger(Gbk("分钟")), std::nullopt);  // "x" is no number
  EXPECT_EQ(records.ValueText(9), "");
  records.MoveNext();
  EXPECT_TRUE(records.AtEnd());
  records.MoveNext();
  EXPECT_TRUE(records.AtEnd());
  EXPECT_EQ(records.ValueText(0), "");
  EXPECT_EQ(records.ValueInteger(2), std::nullopt);
}

// The column v has no type, so SQLite stores each value as written. A value counts only if it is a
// stored integer, or a text that is one decimal number that fits in 64 bits. Surrounding
// whitespace and a single sign are allowed; every other form gives no number.
TEST_F(RecordsetTest, AWholeNumberIsAnIntegerOrATextOfNothingButOneInSixtyFourBits) {
  const struct {
    const char* sql;  // the value as stored in a column that converts nothing
    std::optional<int64_t> value;
  } cases[] = {
      {"8", 8},
      {"'08'", 8},
      {"' 7'", 7},
      {"'7 '", 7},
      {"char(9) || '7' || char(10)", 7},
      {"'+7'", 7},
      {"'-1'", -1},
      {"4294967296", int64_t{1} << 32},
      {"'4294967308'", (int64_t{1} << 32) + 12},
      {"'-9223372036854775808'", INT64_MIN},
      {"'9223372036854775808'", std::nullopt},  // past 64 bits
      {"'abc'", std::nullopt},
      {"''", std::nullopt},
      {"'  '", std::nullopt},
      {"'12abc'", std::nullopt},
      {"'1 2'", std::nullopt},
      {"'- 7'", std::nullopt},
      {"'+-7'", std::nullopt},
      {"'0x10'", std::nullopt},
      {"'1e1'", std::nullopt},
      {"7.5", std::nullopt},
      {"7.0", std::nullopt},
      {"NULL", std::nullopt},
  };
  std::string sql = "CREATE TABLE n (v);";
  for (const auto& c : cases) sql += std::string("INSERT INTO n VALUES (") + c.sql + ");";
  Sql(sql);
  Recordset r;
  r.Bind(&db);
  ASSERT_TRUE(r.OpenTable("n"));
  r.MoveFirst();
  // The rows come back in insertion order, so each case is read once and then passed with
  // MoveNext.
  for (const auto& c : cases) {
    EXPECT_EQ(r.ValueInteger("v"), c.value) << c.sql;
    r.MoveNext();
  }
  EXPECT_EQ(r.ValueInteger("v"), std::nullopt);  // past the end
}

// The DELETE runs on another recordset over the same connection.
TEST_F(RecordsetTest, AWalkKeepsWhatItReadWhileTheTableChanges) {
  Recordset writer;
  writer.Bind(&db);
  records.MoveFirst();
  records.MoveNext();
  EXPECT_TRUE(writer.Execute("DELETE FROM 时间运行", {}));
  // A DELETE gives back no rows and no fields, so the writer holds nothing.
  EXPECT_EQ(writer.RecordCount(), 0);
  EXPECT_EQ(writer.FieldName(0), "");
  // records was already on its second row. It keeps reading its earlier rows and its count of 3
  // until the table is opened again, and the fresh read is empty.
  EXPECT_EQ(records.ValueText(1), "b.wav");
  records.MoveNext();
  EXPECT_EQ(records.ValueText(1), "c.wav");
  EXPECT_EQ(records.RecordCount(), 3);
  ASSERT_TRUE(records.OpenTable(Gbk("时间运行")));
  EXPECT_EQ(records.RecordCount(), 0);
  EXPECT_TRUE(records.AtEnd());
}

// The rows read before a statement, brought up to date with the rows that it gave back, are
// what the table holds afterwards; a recordset that never read the table shows the added rows.
TEST_F(RecordsetTest, TheRowsAStatementGaveBackBringTheHeldRowsUpToDate) {
  using Change = Recordset::RowChange;
  // A second 08:00 row, at the end of the table. With it, the UPDATE and DELETE on 08:00 touch a
  // row at each end.
  Sql("INSERT INTO 时间运行 VALUES ('08:00', 'd.wav', '08', '00');");
  const struct {
    const char* sql;
    std::vector<std::string> params;
    Change change;
    bool never_read;  // the held recordset has no fields
    Lines held;       // afterwards: 时间|播放内容|小时|分钟 (UTF-8)
  } cases[] = {
      {"INSERT INTO 时间运行 VALUES (?1, ?2, '11', '05'), ('12:00', 'f.wav', 12, 0) RETURNING *",
       {"11:05", Gbk("戊.wav")},
       Change::kAdded,
       false,
       {"08:00|甲.wav|8|0", "09:00|b.wav|9|", "10:00|c.wav||x", "08:00|d.wav|8|0",
        "11:05|戊.wav|11|5", "12:00|f.wav|12|0"}},
      // Both rows of 08:00, each keeping its place.
      {"UPDATE 时间运行 SET 播放内容 = ?1 WHERE 时间 = ?2 RETURNING *",
       {"z.wav", "08:00"},
       Change::kChanged,
       false,
       {"08:00|z.wav|8|0", "09:00|b.wav|9|", "10:00|c.wav||x", "08:00|z.wav|8|0"}},
      {"DELETE FROM 时间运行 WHERE 时间 = ?1 RETURNING *",
       {"08:00"},
       Change::kRemoved,
       false,
       {"09:00|b.wav|9|", "10:00|c.wav||x"}},
      {"UPDATE 时间运行 SET 播放内容 = 'y' WHERE 时间 = 'none' RETURNING *",
       {},
       Change::kChanged,
       false,
       {"08:00|甲.wav|8|0", "09:00|b.wav|9|", "10:00|c.wav||x", "08:00|d.wav|8|0"}},
      {"INSERT INTO 时间运行 VALUES ('11:05', 'e.wav', '11', '05') RETURNING *",
       {},
       Change::kAdded,
       true,
       {"11:05|e.wav|11|5"}},
      {"UPDATE 时间运行 SET 播放内容 = 'y' RETURNING *", {}, Change::kChanged, true, {}},
      {"DELETE FROM 时间运行 RETURNING *", {}, Change::kRemoved, true, {}},
  };
  // The fields are walked until FieldName gives the empty name. Each line is converted from GBK so
  // it can be compared with the UTF-8 case table.
  const auto lines = [](Recordset r) {
    Lines out;
    for (r.MoveFirst(); !r.AtEnd(); r.MoveNext()) {
      std::string line;
      for (int c = 0; !r.FieldName(c).empty(); ++c) line += (c > 0 ? "|" : "") + r.ValueText(c);
      out.push_back(GbkToUtf8(line));
    }
    return out;
  };
  // Each case starts from a copy of the same file, so no case sees what an earlier statement
  // changed.
  const std::string before = FilePath("before.mdb");
  ASSERT_TRUE(
      QFile::copy(QString::fromStdString(FilePath("vexo.mdb")), QString::fromStdString(before)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    QFile::remove(QString::fromStdString(FilePath("vexo.mdb")));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(before), QString::fromStdString(FilePath("vexo.mdb"))));
    ASSERT_TRUE(db.Open("vexo.mdb", ""));
    Recordset held;
    held.Bind(&db);
    if (!c.never_read) {
      ASSERT_TRUE(held.OpenTable(Gbk("时间运行")));
    }
    // held is moved off its first record, so the check at the first record below shows that
    // ApplyTouchedRows moved it back.
    held.MoveNext();
    Recordset touched;
    touched.Bind(&db);
    ASSERT_TRUE(touched.Execute(c.sql, c.params));
    // Changed and removed rows are matched to the held rows by their 时间 value. Added rows go at
    // the end.
    held.ApplyTouchedRows(touched, c.change, Gbk("时间"));
    EXPECT_EQ(lines(held), c.held);
    if (!c.held.empty()) {  // at the first record again
      EXPECT_EQ(held.ValueText(0), c.held[0].substr(0, c.held[0].find('|')));
    }
    // A recordset that never read the table, given no rows, still has no fields.
    if (c.never_read && c.held.empty()) {
      EXPECT_EQ(held.FieldName(0), "");
      continue;
    }
    EXPECT_EQ(held.FieldName(3), Gbk("分钟"));
    EXPECT_EQ(held.FieldType(2), Recordset::kInteger);
    // Only a held recordset that read the table must match a fresh read. One that never read it
    // holds only the rows the statement added.
    if (!c.never_read) {
      Recordset fresh;
      fresh.Bind(&db);
      ASSERT_TRUE(fresh.OpenTable(Gbk("时间运行")));
      EXPECT_EQ(lines(held), lines(fresh));
    }
  }
}

TEST_F(RecordsetTest, StatementsTakeTextParametersAndARefusedOneLeavesNothing) {
  Recordset r;
  r.Bind(&db);
  EXPECT_TRUE(r.Execute("SELECT 播放内容 FROM 时间运行 WHERE 时间 = ?1", {"09:00"}));
  ASSERT_EQ(r.RecordCount(), 1);
  r.MoveFirst();
  EXPECT_EQ(r.ValueText(0), "b.wav");
  // A parameter is only ever a value.
  EXPECT_TRUE(r.Execute("SELECT count(*) FROM 时间运行 WHERE 时间 = ?1", {"x' OR '1'='1"}));
  r.MoveFirst();
  EXPECT_EQ(r.ValueInteger(0), 0);
  // The failed statement also drops the earlier result: no fields, and at the end.
  EXPECT_FALSE(r.Execute("SELECT * FROM no_such_table", {}));
  EXPECT_EQ(r.FieldName(0), "");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.OpenTable("no_such_table"));
  // A name that carries a quote and a statement is refused, and the table still has its 3 rows.
  EXPECT_FALSE(r.OpenTable("\"; DROP TABLE 时间运行; --"));
  EXPECT_EQ(Timetable().size(), 3u);
  // GBK in, UTF-8 in the file.
  EXPECT_TRUE(
      r.Execute("UPDATE 时间运行 SET 播放内容 = ?1 WHERE 时间 = ?2", {Gbk("乙.wav"), "09:00"}));
  EXPECT_EQ(Timetable()[1], "09:00|乙.wav|#9|");

  Recordset unbound;
  // A null connection and one that was never opened both leave the recordset unbound.
  unbound.Bind(nullptr);
  EXPECT_FALSE(unbound.Bound());
  EXPECT_FALSE(unbound.Execute("SELECT 1", {}));
  DatabaseConnection closed;
  unbound.Bind(&closed);
  EXPECT_FALSE(unbound.Bound());
}

}  // namespace
}  // namespace vexo
