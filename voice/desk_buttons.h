#pragma once

class QLineEdit;

namespace vexo {

class MainWindow;

void PlayManualAnnouncement(MainWindow& w, QLineEdit* path_box);
void OnLockOutTimerTick(MainWindow& w);

}  // namespace vexo
