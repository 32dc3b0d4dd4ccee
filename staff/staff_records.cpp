#include "staff/staff_records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/gbk.h"
#include "common/list_fill.h"
#include "common/widget_text.h"
#include "schedule/schedule_database.h"
#include "staff/staff_photo.h"
#include "staff/staff_window.h"

namespace vexo {
namespace {

// An input of the form: an edit box or an editable combo box.
std::string InputText(const QWidget* input) {
  if (const auto* combo = qobject_cast<const QComboBox*>(input)) return Text(combo);
  return Text(static_cast<const QLineEdit*>(input));
}

void SetInputText(QWidget* input, const std::string& gbk) {
  if (auto* combo = qobject_cast<QComboBox*>(input)) {
    SetText(combo, gbk);
  } else {
    SetText(static_cast<QLineEdit*>(input), gbk);
  }
}

// The inputs in the order of the statements' columns: 照片, 员工编号, 姓名, 性别, 年龄, 籍贯,
// 证件类型, 证件号码, 出生日期, 简介, 备注, 是否在职, 入职时间, 离职时间.
std::vector<QWidget*> StatementInputs(StaffWindow& s) {
  auto& u = s.ui;
  return {u.图片编辑框, u.编号编辑框,     u.姓名编辑框,     u.性别组合框,     u.年龄编辑框,
          u.籍贯编辑框, u.证件类型组合框, u.证件号码编辑框, u.出生日期编辑框, u.简介编辑框,
          u.备注编辑框, u.在职组合框,     u.入职时间编辑框, u.离职时间编辑框};
}

// The inputs that read the table's columns 1 to 14 back, by position.
std::vector<QWidget*> ColumnInputs(StaffWindow& s) {
  auto& u = s.ui;
  return {u.编号编辑框,     u.姓名编辑框,     u.性别组合框,     u.年龄编辑框,    u.籍贯编辑框,
          u.证件类型组合框, u.证件号码编辑框, u.出生日期编辑框, u.图片编辑框,    u.简介编辑框,
          u.备注编辑框,     u.在职组合框,     u.入职时间编辑框, u.离职时间编辑框};
}

std::vector<std::string> StatementValues(StaffWindow& s) {
  std::vector<std::string> values;
  for (QWidget* input : StatementInputs(s)) values.push_back(InputText(input));
  return values;
}

const std::string& StaffTableName() {
  static const std::string name = Gbk("员工信息");
  return name;
}

const ListFillRule& StaffListRule() {
  static const ListFillRule rule{0, [](int k) { return k == 0 ? 40 : 70; }, true};
  return rule;
}

// Runs one statement of the three buttons through 记录集2, then reads the table again into the
// list. Both done: the form is emptied. Either refused (no open connection, a read-only file,
// a file locked for longer than the connection waits): the list keeps its rows, the form what
// was typed, so that nothing is lost, and the user is told, as in the timetable.
void RunStaffStatement(StaffWindow& s, const char* sql, const std::vector<std::string>& values) {
  if (!s.记录集2.Execute(sql, values) || !ReloadStaffTable(s)) {
    ShowDataError(s.main, &s);
    return;
  }
  ClearStaffForm(s);
}

const char* const kInsertStaff =
    "INSERT INTO 员工信息 (照片, 员工编号, 姓名, 性别, 年龄, 籍贯, 证件类型, 证件号码, 出生日期, "
    "简介, 备注, 是否在职, 入职时间, 离职时间) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)";
const char* const kUpdateStaff =
    "UPDATE 员工信息 SET 照片 = ?1, 员工编号 = ?2, 姓名 = ?3, 性别 = ?4, 年龄 = ?5, 籍贯 = ?6, "
    "证件类型 = ?7, 证件号码 = ?8, 出生日期 = ?9, 简介 = ?10, 备注 = ?11, 是否在职 = ?12, "
    "入职时间 = ?13, 离职时间 = ?14 WHERE 员工编号 = ?15";
const char* const kDeleteStaff = "DELETE FROM 员工信息 WHERE 员工编号 = ?1";

}  // namespace

void OnStaffWindowCreated(StaffWindow& s) {
  ShowStaffPicture(s, DefaultStaffPhoto());
  s.记录集2.Bind(&s.main.数据库连接1);
  // A new window's list is made from what the table gave, nothing when it cannot be read: one
  // untitled column then.
  s.记录集2.OpenTable(StaffTableName());
  BuildStaffListColumns(s);
  FillStaffListRows(s);
  InitStaffHireDateAndDropTarget(s);
}

void InitStaffHireDateAndDropTarget(StaffWindow& s) {
  SetText(s.ui.现在时间, DateTimeText(s.main.platform.loop->Now()));
  if (const auto now = ParseDateTimeText(Text(s.ui.现在时间))) {
    const QDate d = now->date();
    SetText(s.ui.入职时间编辑框, std::to_string(d.year()) + Gbk("年") + std::to_string(d.month()) +
                                     Gbk("月") + std::to_string(d.day()) + Gbk("日"));
  }
  RegisterStaffPhotoDropZone(s);
}

bool ReloadStaffTable(StaffWindow& s) {
  if (!s.记录集2.OpenTable(StaffTableName())) return false;
  BuildStaffListColumns(s);
  FillStaffListRows(s);
  return true;
}

void BuildStaffListColumns(StaffWindow& s) {
  BuildListColumns(s.ui.员工资料列表框, s.记录集2, StaffListRule(), s.main.ListColumnCount);
}

void FillStaffListRows(StaffWindow& s) {
  FillListRows(s.ui.员工资料列表框, s.记录集2, s.main.ListColumnCount);
}

void AddStaffRecord(StaffWindow& s) {
  if (Text(s.ui.编号编辑框).empty()) {
    // Nothing is written, and what was typed stays for the number to be filled in.
    s.main.platform.dialogs->MessageBox(&s, Gbk("内容不能为空"), "");
    return;
  }
  RunStaffStatement(s, kInsertStaff, StatementValues(s));
}

void ModifyStaffRecord(StaffWindow& s) {
  std::vector<std::string> values = StatementValues(s);
  values.push_back(Text(s.ui.编号编辑框));
  RunStaffStatement(s, kUpdateStaff, values);
}

void DeleteStaffRecord(StaffWindow& s) {
  RunStaffStatement(s, kDeleteStaff, {Text(s.ui.编号编辑框)});
}

void ClearStaffForm(StaffWindow& s) {
  auto& u = s.ui;
  for (QWidget* input : std::vector<QWidget*>{
           u.图片编辑框, u.编号编辑框, u.姓名编辑框, u.性别组合框, u.年龄编辑框, u.籍贯编辑框,
           u.证件类型组合框, u.出生日期编辑框, u.证件号码编辑框, u.简介编辑框, u.备注编辑框,
           u.在职组合框, u.入职时间编辑框, u.离职时间编辑框}) {
    SetInputText(input, "");
  }
  LoadStaffPhotoFromPath(s);
}

void OnStaffListSelect(StaffWindow& s) {
  const std::vector<QWidget*> inputs = ColumnInputs(s);
  for (int k = 1; k <= 14; ++k) {
    const QList<QTreeWidgetItem*> selected = s.ui.员工资料列表框->selectedItems();
    if (selected.isEmpty()) return;
    SetInputText(inputs[static_cast<std::size_t>(k - 1)], ToGbk(selected.first()->text(k)));
  }
  LoadStaffPhotoFromPath(s);
}

}  // namespace vexo
