#include "voice/desk_buttons.h"

#include "app/main_window.h"

namespace vexo {

void PlayManualAnnouncement(MainWindow&, QLineEdit*) {}
void OnLockOutTimerTick(MainWindow&) {}

}  // namespace vexo
