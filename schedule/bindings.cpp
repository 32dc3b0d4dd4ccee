/*
 * Connects the timetable page's five buttons and its list's selection signal to the schedule
 * editor and player functions, each called with the window.
 */
#include "schedule/bindings.h"

#include <QAbstractButton>
#include <QTreeWidget>

#include "schedule/schedule_editor.h"
#include "schedule/schedule_player.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// With the window as context object, Qt drops the connection when the window is destroyed, so the
// captured reference never outlives it.
void OnClick(MainWindow& w, QAbstractButton* button, void (*handler)(MainWindow&)) {
  QObject::connect(button, &QAbstractButton::clicked, &w, [&w, handler] { handler(w); });
}

}  // namespace

void BindSchedule(MainWindow& w) {
  auto& ui = w.ui;
  OnClick(w, ui.添加, AddScheduleEntry);
  OnClick(w, ui.修改, ModifyScheduleEntry);
  OnClick(w, ui.删除, DeleteScheduleEntry);
  OnClick(w, ui.开启定时播放, StartScheduledPlayback);
  OnClick(w, ui.停止定时播放, StopScheduledPlayback);
  // The user selecting another row (by mouse or keys) changes the list's selection.
  QObject::connect(ui.定时播放列表框, &QTreeWidget::itemSelectionChanged, &w,
                   [&w] { OnScheduleListSelect(w); });
}

}  // namespace vexo
