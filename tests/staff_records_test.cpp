// The staff records window on a real SQLite file: opening, the list, add, modify and delete by
// staff number, the form filled from a selected row, and the refusals that keep the form.
#include <sys/stat.h>

#include <QFocusEvent>
#include <QHeaderView>
#include <QPushButton>

#include "app/shell.h"
#include "common/datetime.h"
#include "common/gbk.h"
#include "support/as_nobody.h"
#include "support/staff_fixture.h"

namespace vexo {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// A record typed into the form, in column order (员工编号 to 离职时间).
const Texts kTyped = {"A-07",
                      "O'Brien \"杰\"",
                      "女",
                      " 23 ",
                      "黑龙江",
                      "暂住证",
                      "110'; DROP TABLE 员工信息; --",
                      "1990-2-3",
                      "/photos/a.png",
                      "简介：夜班",
                      "备注 'x'",
                      "否",
                      "2009年3月7日",
                      ""};

// Fourteen empty texts, one per form input: the form after any button has run, with the combo
// boxes and the hire date blank as well.
Texts Empty() { return Texts(14, ""); }

// Builds on StaffTest's window, database and form helpers; Add enters a record the way a user
// would, through the form and the 添加 button.
class StaffRecordsTest : public StaffTest {
 protected:
  // Adds a record through the form.
  void Add(const Texts& record) {
    // The click runs whatever 添加 does. A refusal (no number, a database error) therefore shows in
    // Messages() and leaves the form as FillForm left it.
    FillForm(record);
    staff->ui.添加->click();
  }
};

TEST_F(StaffRecordsTest, OpensWithItsDesignContents) {
  Connect();
  StaffWindow& s = OpenWindow();
  EXPECT_EQ(s.windowTitle(), QStringLiteral("Orvane.语音主服务器.员工管理"));
  // The minimum and maximum sizes are equal, so the window cannot be resized.
  EXPECT_EQ(s.minimumSize(), QSize(633, 478));
  EXPECT_EQ(s.maximumSize(), QSize(633, 478));
  EXPECT_EQ(s.parent(), nullptr);
  // Form() lists the fourteen inputs in column order. The hire date is today by the fixture's
  // clock, which the hidden clock label below shows as 2026-12-15 10:00:00.
  EXPECT_EQ(Form(), (Texts{"", "", "男", "", "中华人民共和国", "身份证", "", "", "", "", "", "是",
                           "2026年12月15日", ""}));
  EXPECT_EQ(Text(s.ui.现在时间), "2026-12-15 10:00:00");
  EXPECT_TRUE(s.ui.现在时间->isHidden());
  EXPECT_EQ(s.ui.员工资料列表框->size(), QSize(448, 304));

  // Pairs a combo box with the items it must list, in order.
  struct Combo {
    QComboBox* box;
    QStringList items;
  };
  // The names are split on single spaces. The assert below catches a miscounted literal before any
  // combo box is compared.
  const QStringList regions = QString::fromUtf8(
                                  "北京 上海 天津 重庆 内蒙古自治区 新疆维吾尔自治区 "
                                  "广西壮族自治区 宁夏回族自治区 西藏自治区 "
                                  "山东 山西 河南 河北 湖南 湖北 广东 黑龙江 辽宁 浙江 安徽 江苏 "
                                  "福建 甘肃 江西 云南 贵州 四川 "
                                  "青海 陕西 吉林 海南 台湾 中华人民共和国 其他国家")
                                  .split(' ');
  ASSERT_EQ(regions.size(), 34);
  // Every combo box must be editable, so a value not in its list can still be typed.
  for (const Combo& c : {Combo{s.ui.性别组合框, {"男", "女"}}, Combo{s.ui.籍贯编辑框, regions},
                         Combo{s.ui.证件类型组合框, {"身份证", "暂住证", "其他证件"}},
                         Combo{s.ui.在职组合框, {"是", "否"}}}) {
    EXPECT_TRUE(c.box->isEditable()) << c.box->objectName().toStdString();
    QStringList items;
    for (int i = 0; i < c.box->count(); ++i) items << c.box->itemText(i);
    EXPECT_EQ(items, c.items);
  }

  // Every input but the photo path has its caption just left of it, on its line.
  const Texts captions = {"编号",     "姓名", "性别", "年龄", "籍贯",     "证件类型", "证件号码",
                          "出生日期", "",     "简介", "备注", "是否在职", "入职时间", "离职时间"};
  // Inputs() follows the same order as captions. Index 8, the photo path, has no caption and is
  // skipped.
  const auto inputs = Inputs();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (captions[i].empty()) continue;
    const QRect box = inputs[i]->geometry();
    bool found = false;
    for (QLabel* label : s.findChildren<QLabel*>()) {
      const QRect l = label->geometry();
      // A label matches when its text is the caption, it ends left of the input with a gap under
      // 12 pixels, and both centres share a y. For example, a label ending at 80 and a box
      // starting at 86 leaves a gap of 6, which is accepted.
      found |= label->text() == QString::fromStdString(captions[i]) && l.right() < box.left() &&
               box.left() - l.right() < 12 && l.center().y() == box.center().y();
    }
    EXPECT_TRUE(found) << captions[i];
  }
  const Texts buttons = {"添加", "修改", "删除", "图片路径"};
  for (QPushButton* b : {s.ui.添加, s.ui.修改, s.ui.删除, s.ui.图片路径}) {
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), b->text().toStdString()), buttons.end());
    // With autoDefault off, Enter in an input triggers none of the buttons.
    EXPECT_FALSE(b->autoDefault());  // Enter in an input adds nothing by itself
  }
}

TEST_F(StaffRecordsTest, ListHasAColumnPerFieldTitledWithTheNames) {
  // Only the number and the name are written; every other column stays NULL.
  Exec("INSERT INTO 员工信息 (员工编号, 姓名) VALUES ('1', '甲'), ('2', '乙')");
  Connect();
  StaffWindow& s = OpenWindow();
  QTreeWidget* list = s.ui.员工资料列表框;
  const QStringList titles = QString::fromUtf8(
                                 "序号 员工编号 姓名 性别 年龄 籍贯 证件类型 证件号码 出生日期 "
                                 "照片 简介 备注 是否在职 入职时间 "
                                 "离职时间")
                                 .split(' ');
  // Fifteen columns: the key 序号 followed by the fourteen form fields. Width 40 is for the key and
  // 70 for each field.
  ASSERT_EQ(list->columnCount(), 15);
  EXPECT_EQ(w->ListColumnCount, 15);
  for (int c = 0; c < 15; ++c) {
    EXPECT_EQ(list->headerItem()->text(c), titles[c]);
    EXPECT_EQ(list->columnWidth(c), c == 0 ? 40 : 70) << c;
  }
  const Rows rows = ListRows();
  ASSERT_EQ(rows.size(), 2u);
  // Cell 0 is the table's key and cell 1 the 员工编号, here both "1".
  EXPECT_EQ(rows[0][0], "1");  // the key, in decimal
  EXPECT_EQ(rows[0][1], "1");
  EXPECT_EQ(rows[1][2], "乙");
  EXPECT_EQ(rows[1][3], "");  // a value never written (NULL) shows empty
}

TEST_F(StaffRecordsTest, HireDateIsTodayWithoutLeadingZeros) {
  Connect();
  const struct {
    QDateTime now;
    const char* hired;
  } cases[] = {{QDateTime(QDate(2010, 1, 1), QTime(0, 0, 5)), "2010年1月1日"},
               {QDateTime(QDate(2009, 3, 7), QTime(23, 59, 59)), "2009年3月7日"},
               {QDateTime(QDate(2026, 12, 31), QTime(12, 0)), "2026年12月31日"}};
  for (const auto& c : cases) {
    // OpenWindow makes a fresh window each time, so each one reads the clock just set.
    loop.SetNow(c.now);
    StaffWindow& s = OpenWindow();
    EXPECT_EQ(s.ui.入职时间编辑框->text().toStdString(), c.hired);
    EXPECT_EQ(Text(s.ui.现在时间), DateTimeText(c.now));
  }
}

// kTyped holds quotes, a statement-like string and a padded age. Each must come back from the
// table unchanged, and the table must still be there afterwards.
TEST_F(StaffRecordsTest, AddStoresEveryTextAsTypedListsItAndEmptiesTheForm) {
  Connect();
  StaffWindow& s = OpenWindow();
  Add(kTyped);
  EXPECT_TRUE(Messages().empty());
  // Records() gives each table row in form order, without the key.
  EXPECT_EQ(Records(), Rows{kTyped});
  const Rows rows = ListRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "1");
  // The list row is the key followed by the fourteen typed texts.
  EXPECT_EQ(Texts(rows[0].begin() + 1, rows[0].end()), kTyped);
  // The form is a scratch area again: the combo boxes and the hiring date too, and no photo.
  EXPECT_EQ(Form(), Empty());
  EXPECT_FALSE(PhotoShown());
  // Still the 34 design items after 黑龙江 was typed.
  EXPECT_EQ(s.ui.籍贯编辑框->count(), 34);  // typing added no item
}

TEST_F(StaffRecordsTest, AddRightAfterOpeningStoresTheOpeningValuesAndNoPhoto) {
  Connect();
  StaffWindow& s = OpenWindow();
  // Only the number is set, so every other input keeps its opening value.
  s.ui.编号编辑框->setText(QStringLiteral("9"));
  s.ui.添加->click();
  EXPECT_EQ(Records(), (Rows{{"9", "", "男", "", "中华人民共和国", "身份证", "", "", "", "", "",
                              "是", "2026年12月15日", ""}}));
  // A number made of blanks is a number.
  s.ui.编号编辑框->setText(QStringLiteral("  "));
  s.ui.添加->click();
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(Records()[1][0], "  ");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StaffRecordsTest, ModifyAndDeleteActOnEveryRecordOfTheNumber) {
  Connect();
  OpenWindow();
  Texts first = Empty(), second = Empty(), other = Empty();
  first[0] = second[0] = "A1";
  other[0] = "B2";
  first[1] = "甲";
  second[1] = "乙";
  other[1] = "丙";
  Add(first);
  // A number need not be unique: adding A1 again makes a second record.
  Add(second);  // the same number again: a second record
  Add(other);
  ASSERT_EQ(Records().size(), 3u);

  Texts changed = Empty();
  changed[0] = "A1";
  changed[1] = "新名";
  changed[9] = "改过";
  FillForm(changed);
  // Modify matches by number, so both A1 records take the form's values while B2 stays as it was.
  staff->ui.修改->click();
  EXPECT_EQ(Records(), (Rows{changed, changed, other}));
  EXPECT_EQ(Form(), Empty());

  // A number that no record has: nothing changes, the form is emptied all the same.
  Texts nobody = changed;
  nobody[0] = "Z9";
  FillForm(nobody);
  staff->ui.修改->click();
  EXPECT_EQ(Records(), (Rows{changed, changed, other}));
  EXPECT_EQ(Form(), Empty());

  // Delete reads only the number box and removes both A1 records.
  staff->ui.编号编辑框->setText(QStringLiteral("A1"));
  staff->ui.删除->click();
  EXPECT_EQ(Records(), Rows{other});
  EXPECT_EQ(ListRows().size(), 1u);
  // Cell 2 of a list row is 姓名.
  EXPECT_EQ(ListRows()[0][2], "丙");
  EXPECT_EQ(Form(), Empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StaffRecordsTest, SelectingARowFillsTheFourteenInputsFromItsCells) {
  // Row 5 fills every column; row 6 has only a number, with every other cell empty.
  Exec(
      "INSERT INTO 员工信息 (序号, 员工编号, 姓名, 性别, 年龄, 籍贯, 证件类型, 证件号码, 出生日期, "
      "照片, 简介, 备注, 是否在职, 入职时间, 离职时间) VALUES (5, 'n1', 'n2', 'n3', 'n4', 'n5', "
      "'n6', "
      "'n7', 'n8', 'n9', 'n10', 'n11', 'n12', 'n13', 'n14'), (6, 'm1', '', '', '', '', '', '', '', "
      "'', '', '', '', '', '')");
  Connect();
  StaffWindow& s = OpenWindow();
  // Making a row current fills the inputs from cells 1 to 14.
  s.ui.员工资料列表框->setCurrentItem(s.ui.员工资料列表框->topLevelItem(0));
  EXPECT_EQ(Form(), (Texts{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11",
                           "n12", "n13", "n14"}));
  s.ui.员工资料列表框->setCurrentItem(s.ui.员工资料列表框->topLevelItem(1));
  Texts second = Empty();
  second[0] = "m1";
  // Empty cells empty the inputs, the combo boxes included.
  EXPECT_EQ(Form(), second);
  // The key (cell 0) went nowhere: no input holds 5 or 6.
  for (const auto& text : Form()) EXPECT_TRUE(text != "5" && text != "6");
}

TEST_F(StaffRecordsTest, TabbingIntoTheListKeepsWhatWasTyped) {
  Exec("INSERT INTO 员工信息 (员工编号, 姓名) VALUES ('1', '甲')");
  Connect();
  StaffWindow& s = OpenWindow();
  FillForm(kTyped);
  // The keyboard's focus makes the first row current, but selects nothing.
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(s.ui.员工资料列表框, &focus);
  ASSERT_NE(s.ui.员工资料列表框->currentItem(), nullptr);
  EXPECT_EQ(Form(), kTyped);
}

TEST_F(StaffRecordsTest, AfterEachButtonTheComboBoxesAndHireDateAreEmpty) {
  Connect();
  // Each button gets a fresh window with number K. Modify and delete match no record and still
  // empty the form.
  for (const char* button : {"添加", "修改", "删除"}) {
    StaffWindow& s = OpenWindow();
    s.ui.编号编辑框->setText(QStringLiteral("K"));
    s.findChild<QPushButton*>(QString::fromUtf8(button))->click();
    for (QComboBox* combo :
         {s.ui.性别组合框, s.ui.籍贯编辑框, s.ui.证件类型组合框, s.ui.在职组合框}) {
      EXPECT_EQ(combo->currentText(), QString()) << button;
    }
    EXPECT_EQ(s.ui.入职时间编辑框->text(), QString()) << button;
    EXPECT_FALSE(PhotoShown()) << button;
  }
}

TEST_F(StaffRecordsTest, AnAddWithoutNumberIsRefusedAndKeepsTheForm) {
  Connect();
  StaffWindow& s = OpenWindow();
  Texts typed = kTyped;
  typed[0] = "";
  FillForm(typed);
  s.ui.添加->click();
  // The empty number is refused before anything is stored, and the typed values stay.
  EXPECT_EQ(Messages(), Texts{"内容不能为空"});
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(Form(), typed);
}

TEST_F(StaffRecordsTest, WithoutAnOpenConnectionTheListHasOneUntitledColumn) {
  // Without Connect, no database is open behind the window.
  StaffWindow& s = OpenWindow();  // 数据库连接1 never opened
  QTreeWidget* list = s.ui.员工资料列表框;
  ASSERT_EQ(list->columnCount(), 1);
  EXPECT_EQ(list->headerItem()->text(0), QString());
  EXPECT_EQ(list->columnWidth(0), 40);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_TRUE(Messages().empty());  // opening says nothing
  // The hire date is filled even though nothing could be read.
  EXPECT_EQ(Form()[12], "2026年12月15日");

  // Every button is refused by the database: the user is told and keeps what was typed.
  for (QPushButton* button : {s.ui.添加, s.ui.修改, s.ui.删除}) {
    // Clearing the log leaves Messages() holding only this button's message.
    p.log.Clear();
    FillForm(kTyped);
    button->click();
    EXPECT_EQ(Messages(), Texts{"数据错误!!!"}) << button->text().toStdString();
    EXPECT_EQ(Form(), kTyped);
  }
}

// Opens 数据库连接1 on the file as a user who may only read it.
void OpenReadOnly(MainWindow& w, const std::string& db_path, const std::string& folder) {
  // The file may only be read by anyone. The folder denies writing to any user but its owner, so
  // nobody cannot create files beside the database.
  ASSERT_EQ(chmod(db_path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  bool opened = false;
  // The superuser may write regardless of modes, so the open runs as nobody when the test is the
  // superuser.
  AsNobody([&] { opened = w.数据库连接1.Open(Utf8ToGbk(db_path), ""); });
  ASSERT_TRUE(opened);
  // SQLite reports 1 when the "main" database was opened read-only.
  ASSERT_EQ(sqlite3_db_readonly(w.数据库连接1.Handle(), "main"), 1);
}

TEST_F(StaffRecordsTest, AReadOnlyFileRefusesEveryButtonAndTheFormIsKept) {
  Exec("INSERT INTO 员工信息 (员工编号, 姓名) VALUES ('A-07', '旧')");
  OpenReadOnly(*w, db_path, dir.path().toStdString());
  StaffWindow& s = OpenWindow();
  // Reading still works: the one stored row is listed.
  ASSERT_EQ(ListRows().size(), 1u);  // it can be read
  for (QPushButton* button : {s.ui.添加, s.ui.修改, s.ui.删除}) {
    p.log.Clear();
    FillForm(kTyped);
    button->click();
    EXPECT_EQ(Messages(), Texts{"数据错误!!!"}) << button->text().toStdString();
    EXPECT_EQ(Form(), kTyped);
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0][1], "旧");
    EXPECT_EQ(ListRows().size(), 1u);
  }
}

TEST_F(StaffRecordsTest, ALockedFileRefusesTheAddAndTheFormIsKept) {
  Connect();
  StaffWindow& s = OpenWindow();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &other), SQLITE_OK);
  // A second connection holds an exclusive lock, so the window's write cannot take its own lock.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  FillForm(kTyped);
  s.ui.添加->click();
  EXPECT_EQ(Messages(), Texts{"数据错误!!!"});
  EXPECT_EQ(Form(), kTyped);
  // Releases the lock by ending the transaction and closing the second connection.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Once the lock is gone the same form goes in.
  s.ui.添加->click();
  EXPECT_EQ(Records(), Rows{kTyped});
  EXPECT_EQ(Form(), Empty());
}

TEST_F(StaffRecordsTest, EachOpeningMakesTheWindowAnewAndClosingSavesNothing) {
  Connect();
  int openings = 0;
  // Runs each time the window is shown as a modal dialog. It checks the design contents, then
  // leaves typed values that must neither carry over to the next opening nor be stored.
  p.fake_dialogs.on_modal = [&](QDialog& dialog) {
    auto& s = static_cast<StaffWindow&>(dialog);
    ++openings;
    // Design contents again, whatever the last opening left.
    EXPECT_EQ(s.ui.姓名编辑框->text(), QString());
    EXPECT_EQ(s.ui.性别组合框->currentText(), QStringLiteral("男"));
    EXPECT_EQ(s.ui.员工资料列表框->columnCount(), 15);
    s.ui.姓名编辑框->setText(QStringLiteral("未保存"));
    s.ui.编号编辑框->setText(QStringLiteral("3"));
  };
  // Two openings: one direct, and one through the second toolbar entry.
  OpenStaffWindow(*w);
  w->toolbar_entries[1]->trigger();
  EXPECT_EQ(openings, 2);
  EXPECT_TRUE(Records().empty());
}

}  // namespace
}  // namespace vexo
