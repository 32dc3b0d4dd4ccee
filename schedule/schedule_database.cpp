/*
 * Opens the timetable table in the main window's recordset and mirrors it in the timetable list;
 * start-up, reload and the two fill steps share one column rule.
 */
#include "schedule/schedule_database.h"

#include "common/gbk.h"
#include "database/data_error.h"
#include "database/list_fill.h"
#include "window/main_window.h"

namespace vexo {
namespace {

const std::string& TableName() {
  static const std::string name = Gbk("时间运行");
  return name;
}

}  // namespace

const ListFillRule& ScheduleListRule() {
  // Width of column k is 80 + 120k: 80 for k = 0, 200 for k = 1.
  static const ListFillRule rule{2, [](int k) { return 80 + 120 * k; }, false};
  return rule;
}

void OpenScheduleDatabase(MainWindow& w) {
  // On failure 记录集1 is never bound.
  if (w.数据库连接1.Open("vexo.mdb", "")) {
    w.记录集1.Bind(&w.数据库连接1);
    w.记录集1.OpenTable(TableName());
    BuildScheduleListColumns(w);
    FillScheduleListRows(w);
  } else {
    ShowDataError(*w.platform.dialogs, &w);
  }
}

bool ReloadScheduleTable(MainWindow& w) {
  // A failed open returns before the list is touched, so its old rows stay.
  if (!w.记录集1.OpenTable(TableName())) return false;
  BuildScheduleListColumns(w);
  FillScheduleListRows(w);
  return true;
}

void BuildScheduleListColumns(MainWindow& w) {
  BuildListColumns(w.ui.定时播放列表框, w.记录集1, ScheduleListRule(), w.ListColumnCount);
}

void FillScheduleListRows(MainWindow& w) {
  FillListRows(w.ui.定时播放列表框, w.记录集1, w.ListColumnCount);
}

}  // namespace vexo
