#include "schedule/schedule_database.h"

#include "app/main_window.h"
#include "common/gbk.h"
#include "common/list_fill.h"

namespace vexo {
namespace {

const std::string& TableName() {
  static const std::string name = Gbk("时间运行");
  return name;
}

}  // namespace

const ListFillRule& ScheduleListRule() {
  static const ListFillRule rule{2, [](int k) { return 80 + 120 * k; }, false};
  return rule;
}

void ShowDataError(MainWindow& w, QWidget* parent) {
  w.platform.dialogs->MessageBox(parent, Gbk("数据错误!!!"), "");
}

void OpenScheduleDatabase(MainWindow& w) {
  if (w.数据库连接1.Open("vexo.mdb", "")) {
    w.记录集1.Bind(&w.数据库连接1);
    w.记录集1.OpenTable(TableName());
    BuildScheduleListColumns(w);
    FillScheduleListRows(w);
  } else {
    ShowDataError(w, &w);
  }
}

bool ReloadScheduleTable(MainWindow& w) {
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
