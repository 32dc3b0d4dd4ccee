#include "schedule/schedule_editor.h"

#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "database/edit_statement.h"
#include "schedule/schedule_database.h"
#include "window/main_window.h"

namespace vexo {
namespace {

const std::string& ScheduleKeyName() {
  static const std::string name = Gbk("时间");
  return name;
}

// Runs one statement of the editor through 记录集1, then reads the table again into 记录集1 and
// the list (see RunEditStatement); true when the statement was carried out. When the table
// cannot be read again, 记录集1, and so what plays, is what the table holds, as the list is. A
// database that did not open was reported at start-up: nothing runs then.
bool RunScheduleStatement(MainWindow& w, const char* sql, const std::vector<std::string>& values,
                          Recordset::RowChange change) {
  if (!w.记录集1.Bound()) return false;
  return RunEditStatement(
      w.记录集1, sql, values, change, ScheduleKeyName(), [&] { return ReloadScheduleTable(w); },
      [&] {
        BuildScheduleListColumns(w);
        FillScheduleListRows(w);
      },
      *w.platform.dialogs, &w);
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
