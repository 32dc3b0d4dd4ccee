#pragma once
// The timetable editor: entries are added, given another clip and deleted by their 时间 text,
// the key kept in the hidden box 小时加分钟编辑框.

namespace vexo {

class MainWindow;

// 小时加分钟编辑框 := hour text ":" minute text.
void ComposeScheduleTimeText(MainWindow& w);
// Click handlers of 添加, 修改 and 删除. One that the database does not carry out shows
// "数据错误!!!" and leaves the inputs, the list and the player's rows as they were. One that it
// carries out but whose table cannot be read again leaves the inputs as any change does, makes
// the list and the player's rows those they were with the entries that the statement added,
// changed or deleted brought up to date, as the table now holds them, and shows
// "数据已保存，列表读取错误!!!".
void AddScheduleEntry(MainWindow& w);
void ModifyScheduleEntry(MainWindow& w);
void DeleteScheduleEntry(MainWindow& w);
// The user selected another row: its two cells become the key and the path.
void OnScheduleListSelect(MainWindow& w);

}  // namespace vexo
