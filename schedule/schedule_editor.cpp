#include "schedule/schedule_editor.h"

#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "database/data_error.h"
#include "database/database.h"
#include "schedule/schedule_database.h"
#include "window/main_window.h"

namespace vexo {
namespace {

const std::string& ScheduleKeyName() {
  static const std::string name = Gbk("时间");
  return name;
}

// Runs one statement of the editor through 记录集1, then reads the table again into 记录集1 and
// the list; true when the statement was carried out. One that the database refuses (locked for
// longer than it waits, a read-only file or folder, a full disk, the file or the table gone) is
// reported as an error, and 记录集1 gets back the rows it held, which a tick may be walking.
// One that it carries out stays done even when the table cannot be read again: the entries
// that the statement gave back bring the rows that 记录集1 held up to date (by 时间, which
// selects the rows that 修改 and 删除 act on), 记录集1 and the list are made from them, so that
// what plays and what is listed is what the table holds, and the user is told that the change
// was saved, so that nobody makes it twice. A database that did not open was reported at
// start-up: nothing runs then.
bool RunScheduleStatement(MainWindow& w, const char* sql, const std::vector<std::string>& values,
                          Recordset::RowChange change) {
  if (!w.记录集1.Bound()) return false;
  Recordset held = w.记录集1;
  if (!w.记录集1.Execute(sql, values)) {
    w.记录集1 = std::move(held);
    ShowDataError(*w.platform.dialogs, &w);
    return false;
  }
  const Recordset touched = w.记录集1;
  if (!ReloadScheduleTable(w)) {
    held.ApplyTouchedRows(touched, change, ScheduleKeyName());
    w.记录集1 = std::move(held);
    BuildScheduleListColumns(w);
    FillScheduleListRows(w);
    ShowListReadError(*w.platform.dialogs, &w);
  }
  return true;
}

}  // namespace

void ComposeScheduleTimeText(MainWindow& w) {
  SetText(w.ui.小时加分钟编辑框, Text(w.ui.小时组合框) + ":" + Text(w.ui.分钟组合框));
}

void AddScheduleEntry(MainWindow& w) {
  ComposeScheduleTimeText(w);
  if (Text(w.ui.定时地址编辑框).empty()) {
    w.platform.dialogs->MessageBox(&w, Gbk("内容不能为空"), "");
    return;
  }
  RunScheduleStatement(
      w, "INSERT INTO 时间运行 (时间, 播放内容, 小时, 分钟) VALUES (?1, ?2, ?3, ?4) RETURNING *",
      {Text(w.ui.小时加分钟编辑框), Text(w.ui.定时地址编辑框), Text(w.ui.小时组合框),
       Text(w.ui.分钟组合框)},
      Recordset::RowChange::kAdded);
}

void ModifyScheduleEntry(MainWindow& w) {
  RunScheduleStatement(w, "UPDATE 时间运行 SET 播放内容 = ?1 WHERE 时间 = ?2 RETURNING *",
                       {Text(w.ui.定时地址编辑框), Text(w.ui.小时加分钟编辑框)},
                       Recordset::RowChange::kChanged);
}

void DeleteScheduleEntry(MainWindow& w) {
  if (RunScheduleStatement(w, "DELETE FROM 时间运行 WHERE 时间 = ?1 RETURNING *",
                           {Text(w.ui.小时加分钟编辑框)}, Recordset::RowChange::kRemoved)) {
    SetText(w.ui.定时地址编辑框, "");
  }
}

void OnScheduleListSelect(MainWindow& w) {
  // The selected row, not merely the current one: a list that gets the keyboard focus makes
  // its first row current without selecting it, and that must not change the key that 删除
  // acts on. A rebuild leaves nothing selected.
  const QList<QTreeWidgetItem*> selected = w.ui.定时播放列表框->selectedItems();
  if (selected.isEmpty()) return;
  const QTreeWidgetItem* row = selected.first();
  SetText(w.ui.小时加分钟编辑框, ToGbk(row->text(0)));
  SetText(w.ui.定时地址编辑框, ToGbk(row->text(1)));
}

}  // namespace vexo
