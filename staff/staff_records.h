#pragma once
// The staff records of StaffWindow: the table 员工信息 listed in 员工资料列表框, and the form of
// fourteen inputs that adds, modifies and deletes records by their staff number.

namespace vexo {

class StaffWindow;

// The window has been created: default photo, the recordset bound to MainWindow's connection,
// the list, today's hiring date and the photo's drop zone.
void OnStaffWindowCreated(StaffWindow& s);
// 现在时间 := now; 入职时间编辑框 := its date as 2009年3月7日; registers the drop zone.
void InitStaffHireDateAndDropTarget(StaffWindow& s);
// Opens 员工信息 afresh in 记录集2 and rebuilds the list from it. When the table cannot be read,
// 记录集2 holds nothing, the list keeps its rows and false is returned.
bool ReloadStaffTable(StaffWindow& s);
// The list fill's two steps on 员工资料列表框: one column per field (widths 40, then 70, the
// first column made whatever field 0 is called), then one row per record.
void BuildStaffListColumns(StaffWindow& s);
void FillStaffListRows(StaffWindow& s);
// The three buttons. A statement that the database carries out rebuilds the list and empties
// the form; one that it refuses shows "数据错误!!!" and keeps the list's rows and the form as
// typed. When the list cannot be read again after a statement carried out, the form is emptied
// all the same, the list is rebuilt from the records that 记录集2 held with those that the
// statement added, changed or deleted brought up to date, as the table now holds them, and
// "数据已保存，列表读取错误!!!" shows.
void AddStaffRecord(StaffWindow& s);     // 添加; refused, with a message, for an empty number
void ModifyStaffRecord(StaffWindow& s);  // 修改: every record with the form's number
void DeleteStaffRecord(StaffWindow& s);  // 删除: every record with the form's number
// Empties the fourteen inputs and the photo.
void ClearStaffForm(StaffWindow& s);
// The list's selected row changed: cells 1 to 14 into their inputs, and its photo.
void OnStaffListSelect(StaffWindow& s);

}  // namespace vexo
