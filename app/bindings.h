#pragma once

namespace vexo {

class MainWindow;

// Binds every control event of MainWindow to its handler (the form's event bindings): each
// subsystem binds its own controls.
void BindMainWindow(MainWindow& w);
// Timers 1 to 3 of MainWindow deliver their ticks here.
void OnTimerTick(MainWindow& w, int timer);

}  // namespace vexo
