#pragma once
// The timetable's table in the one database connection, and its list on the page 定时播放列表.

class QWidget;

namespace vexo {

class MainWindow;
struct ListFillRule;

// The last step of start-up: opens "vexo.mdb" in the current directory, keeps the table
// 时间运行 open in 记录集1 and shows it in 定时播放列表框; "数据错误!!!" when it cannot.
void OpenScheduleDatabase(MainWindow& w);
// Reopens 时间运行 in 记录集1 and rebuilds the list from it. When the table cannot be read,
// 记录集1 holds nothing, the list keeps its rows and false is returned.
bool ReloadScheduleTable(MainWindow& w);
// The two steps of the list's fill: at most two columns, 80 and 200 pixels wide.
void BuildScheduleListColumns(MainWindow& w);
void FillScheduleListRows(MainWindow& w);
const ListFillRule& ScheduleListRule();

}  // namespace vexo
