#pragma once

namespace vexo {

class MainWindow;

// Binds the timetable's buttons and the selection of its list to their handlers.
void BindSchedule(MainWindow& w);

}  // namespace vexo
