#pragma once
// Start-up and program lifetime: the splash, the creation sequence of MainWindow, the refused
// close and the one way out.
#include <QElapsedTimer>
#include <QWidget>

#include "ui_SplashWindow.h"

namespace vexo {

class MainWindow;
struct Platform;

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  SplashWindow();
  ~SplashWindow() override;
  Ui::SplashWindowForm ui;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // From show to destruction, on the monotonic clock; told on stderr for the tests when
  // VEXO_TEST_TIMING is set.
  QElapsedTimer shown_;
};

// Loads the splash as the first window and runs the message loop; returns the exit code.
int ProgramEntry(Platform& platform);
// Shows the splash for 2 s, loads MainWindow, destroys the splash. Returns the new window.
// On a desktop without a notification area MainWindow is then shown, centred.
MainWindow* OnSplashWindowCreated(SplashWindow* splash, Platform& platform);
void OnMainWindowCreated(MainWindow& w);
// Hides the window (minimises it on a desktop without a notification area); answers false,
// which refuses the close.
bool OnMainWindowCloseQuery(MainWindow& w);
// Removes the tray icon, destroys MainWindow and ends the program with exit code 0.
[[noreturn]] void ExitProgram(MainWindow& w);
[[noreturn]] void OnCloseProgramMenu(MainWindow& w);
// The creation sequence's step after the settings are loaded: the window in normal placement,
// hidden, and then the volume slider set up (InitVolumeSlider).
void HideWindowAndInitVolumeSlider(MainWindow& w);

}  // namespace vexo
