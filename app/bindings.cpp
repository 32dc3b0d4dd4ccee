/*
 * Connects every subsystem's controls to their handlers and routes numbered timer ticks to the
 * subsystem that owns each timer.
 */
#include "app/bindings.h"

#include "app/clock.h"
#include "app/settings.h"
#include "app/shell.h"
#include "callserver/bindings.h"
#include "schedule/bindings.h"
#include "schedule/schedule_player.h"
#include "voice/bindings.h"
#include "voice/desk_buttons.h"
#include "window/main_window.h"

namespace vexo {

void BindMainWindow(MainWindow& w) {
  BindShell(w);
  BindSettings(w);
  BindVoice(w);
  BindCallServer(w);
  BindClock(w);
  BindSchedule(w);
}

// Timer numbers come from the MainWindow constructor: 1 goes to the lock-out tick, 2 to the clock
// label and 3 to the schedule. Any other number is ignored.
void OnTimerTick(MainWindow& w, int timer) {
  switch (timer) {
    case 1:
      OnLockOutTimerTick(w);
      break;
    case 2:
      OnClockTimerTick(w);
      break;
    case 3:
      OnScheduleTimerTick(w);
      break;
    default:
      break;
  }
}

}  // namespace vexo
