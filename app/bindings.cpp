#include "app/bindings.h"

#include "app/main_window.h"
#include "schedule/schedule_player.h"
#include "voice/desk_buttons.h"

namespace vexo {

void BindMainWindow(MainWindow& w) {
  BindShell(w);
  BindSettings(w);
  BindVoice(w);
  BindCallServer(w);
  BindSchedule(w);
}

void OnTimerTick(MainWindow& w, int timer) {
  switch (timer) {
    case 1:
      OnLockOutTimerTick(w);
      break;
    case 3:
      OnScheduleTimerTick(w);
      break;
    default:
      // 时钟2 (clock display) and 时钟3 (timetable) have no handler yet.
      break;
  }
}

}  // namespace vexo
