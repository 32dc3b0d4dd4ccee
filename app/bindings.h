#pragma once

namespace vexo {

class MainWindow;

// Binds every control event of MainWindow to its handler (the form's event bindings).
void BindMainWindow(MainWindow& w);
// Timers 1 to 3 of MainWindow deliver their ticks here.
void OnTimerTick(MainWindow& w, int timer);

// Each subsystem binds its own controls.
void BindShell(MainWindow& w);
void BindSettings(MainWindow& w);
void BindVoice(MainWindow& w);
void BindCallServer(MainWindow& w);
void BindSchedule(MainWindow& w);

}  // namespace vexo
