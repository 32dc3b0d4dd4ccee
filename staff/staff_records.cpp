#include "staff/staff_records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/datetime.h"
#include "common/gbk.h"
#include "common/widget_text.h"
#include "database/edit_statement.h"
#include "database/list_fill.h"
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

// The form's fourteen inputs, each with the column of 员工信息 it is written to, in the table's
// column order (database/schema.sql): a list row's cells 1 to 14 are these columns by position,
// cell 0 being the key 序号. The statements, the filling from a row and the clearing go by it.
struct StaffField {
  const char* column;  // UTF-8, as in the statements
  QWidget* input;
};

std::vector<StaffField> StaffFields(StaffWindow& s) {
  auto& u = s.ui;
  return {
      {"员工编号", u.编号编辑框},     {"姓名", u.姓名编辑框},
      {"性别", u.性别组合框},         {"年龄", u.年龄编辑框},
      {"籍贯", u.籍贯编辑框},         {"证件类型", u.证件类型组合框},
      {"证件号码", u.证件号码编辑框}, {"出生日期", u.出生日期编辑框},
      {"照片", u.图片编辑框},         {"简介", u.简介编辑框},
      {"备注", u.备注编辑框},         {"是否在职", u.在职组合框},
      {"入职时间", u.入职时间编辑框}, {"离职时间", u.离职时间编辑框},
  };
}

// The statements name the columns of the fields and take the inputs' texts as the parameters
// ?1 to ?14, in the fields' order; the texts never enter the SQL. Each gives back the records
// that it added, changed or deleted, whole.
std::string InsertStatement(const std::vector<StaffField>& fields) {
  std::string columns;
  std::string parameters;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      columns += ", ";
      parameters += ", ";
    }
    columns += fields[i].column;
    parameters += "?" + std::to_string(i + 1);
  }
  return "INSERT INTO 员工信息 (" + columns + ") VALUES (" + parameters + ") RETURNING *";
}

// 修改's statement: the fields of every record whose staff number is parameter ?15.
std::string UpdateStatement(const std::vector<StaffField>& fields) {
  std::string assignments;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) assignments += ", ";
    assignments += std::string(fields[i].column) + " = ?" + std::to_string(i + 1);
  }
  return "UPDATE 员工信息 SET " + assignments + " WHERE 员工编号 = ?" +
         std::to_string(fields.size() + 1) + " RETURNING *";
}

// 删除's statement: every record whose staff number is parameter ?1.
const char* const kDeleteStaff = "DELETE FROM 员工信息 WHERE 员工编号 = ?1 RETURNING *";

std::vector<std::string> StatementValues(const std::vector<StaffField>& fields) {
  std::vector<std::string> values;
  for (const StaffField& field : fields) values.push_back(InputText(field.input));
  return values;
}

const std::string& StaffTableName() {
  static const std::string name = Gbk("员工信息");
  return name;
}

const std::string& StaffKeyName() {
  static const std::string name = Gbk("序号");
  return name;
}

const ListFillRule& StaffListRule() {
  static const ListFillRule rule{0, [](int k) { return k == 0 ? 40 : 70; }, true};
  return rule;
}

// Runs one statement of the three buttons through 记录集2, then reads the table again into the
// list (see RunEditStatement; 序号 is a key the table gives to no other record). One that the
// database refuses leaves the form what was typed, so that nothing is lost. One that it carries
// out empties the form, even when the list cannot be read again: the change is made, and a
// form kept would make it a second time at the next click.
void RunStaffStatement(StaffWindow& s, const std::string& sql,
                       const std::vector<std::string>& values, Recordset::RowChange change) {
  const bool carried_out = RunEditStatement(
      s.记录集2, sql, values, change, StaffKeyName(), [&] { return ReloadStaffTable(s); },
      [&] {
        BuildStaffListColumns(s);
        FillStaffListRows(s);
      },
      *s.main.platform.dialogs, &s);
  if (carried_out) ClearStaffForm(s);
}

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
  const std::vector<StaffField> fields = StaffFields(s);
  RunStaffStatement(s, InsertStatement(fields), StatementValues(fields),
                    Recordset::RowChange::kAdded);
}

void ModifyStaffRecord(StaffWindow& s) {
  const std::vector<StaffField> fields = StaffFields(s);
  std::vector<std::string> values = StatementValues(fields);
  values.push_back(Text(s.ui.编号编辑框));
  RunStaffStatement(s, UpdateStatement(fields), values, Recordset::RowChange::kChanged);
}

void DeleteStaffRecord(StaffWindow& s) {
  RunStaffStatement(s, kDeleteStaff, {Text(s.ui.编号编辑框)}, Recordset::RowChange::kRemoved);
}

void ClearStaffForm(StaffWindow& s) {
  for (const StaffField& field : StaffFields(s)) SetInputText(field.input, "");
  LoadStaffPhotoFromPath(s);
}

void OnStaffListSelect(StaffWindow& s) {
  const std::vector<StaffField> fields = StaffFields(s);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const QList<QTreeWidgetItem*> selected = s.ui.员工资料列表框->selectedItems();
    if (selected.isEmpty()) return;
    // Cell 0 is the key; field k is cell k + 1.
    SetInputText(fields[k].input, ToGbk(selected.first()->text(static_cast<int>(k) + 1)));
  }
  LoadStaffPhotoFromPath(s);
}

}  // namespace vexo
