#include "schedule/schedule_editor.h"

#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "database/data_error.h"
#include "schedule/schedule_database.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// Runs one statement of the editor through 记录集1, then reads the table again into 记录集1 and
// the list; true when the statement was carried out. One that the database refuses (locked for
// longer than it waits, a read-only file or folder, a full disk, the file or the table gone) is
// reported as an error. One that it carries out stays done even when the table cannot be read
// again: the user is told that the change was saved, so that nobody makes it twice. Either way
// 记录集1 gets back the rows it held, which a tick may be walking, and the list keeps its rows.
// A database that did not open was reported at start-up: nothing runs then.
bool RunScheduleStatement(MainWindow& w, const char* sql, const std::vector<std::string>& values) {
  if (!w.记录集1.Bound()) return false;
  Recordset held = w.记录集1;
  if (!w.记录集1.Execute(sql, values)) {
    w.记录集1 = std::move(held);
    ShowDataError(*w.platform.dialogs, &w);
    return false;
  }
  if (!ReloadScheduleTable(w)) {
    w.记录集1 = std::move(held);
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
  RunScheduleStatement(w,
                       "INSERT INTO 时间运行 (时间, 播放内容, 小时, 分钟) VALUES (?1, ?2, ?3, ?4)",
                       {Text(w.ui.小时加分钟编辑框), Text(w.ui.定时地址编辑框),
                        Text(w.ui.小时组合框), Text(w.ui.分钟组合框)});
}

void ModifyScheduleEntry(MainWindow& w) {
  RunScheduleStatement(w, "UPDATE 时间运行 SET 播放内容 = ?1 WHERE 时间 = ?2",
                       {Text(w.ui.定时地址编辑框), Text(w.ui.小时加分钟编辑框)});
}

void DeleteScheduleEntry(MainWindow& w) {
  if (RunScheduleStatement(w, "DELETE FROM 时间运行 WHERE 时间 = ?1",
                           {Text(w.ui.小时加分钟编辑框)})) {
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
