#include "app/lifetime.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "app/shell.h"
#include "callserver/call_server.h"
#include "platform/wait.h"
#include "schedule/schedule_database.h"
#include "schedule/schedule_player.h"
#include "voice/volume.h"
#include "window/main_window.h"

namespace vexo {

SplashWindow::SplashWindow() {
  ui.setupUi(this);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(311, 180);
  setWindowIcon(ProgramIcon());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
}

SplashWindow::~SplashWindow() {
  if (shown_.isValid() && qEnvironmentVariableIsSet("VEXO_TEST_TIMING")) {
    std::fprintf(stderr, "splash shown %lld ms\n", static_cast<long long>(shown_.elapsed()));
  }
}

void SplashWindow::showEvent(QShowEvent* event) {
  if (!shown_.isValid()) shown_.start();
  QWidget::showEvent(event);
}

int ProgramEntry(Platform& platform) {
  // MainWindow lives hidden in the notification area: closing the last visible window
  // (the about box, say) must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  OnSplashWindowCreated(new SplashWindow, platform);
  QApplication::exec();
  return 0;
}

MainWindow* OnSplashWindowCreated(SplashWindow* splash, Platform& platform) {
  splash->show();
  WaitMicroseconds(2000000);
  auto* w = new MainWindow(platform);
  OnMainWindowCreated(*w);
  // A desktop without a notification area could never show the hidden window: there it is
  // shown at once instead.
  if (!platform.tray->Available()) ShowMainWindow(*w);
  delete splash;
  return w;
}

void OnMainWindowCreated(MainWindow& w) {
  w.platform.tray->Set(ProgramIcon(), QStringLiteral("Orvane.语音服务器"));
  AttachWindowSkin();
  LoadSettings(w);
  HideWindowAndInitVolumeSlider(w);
  InitScheduleTimer(w);
  StartCallServer(w);
  OpenScheduleDatabase(w);
}

bool OnMainWindowCloseQuery(MainWindow& w) {
  // Without a notification area a hidden window could not be shown again: it is minimised.
  if (w.platform.tray->Available()) {
    w.hide();
  } else {
    w.showMinimized();
  }
  return false;
}

void HideWindowAndInitVolumeSlider(MainWindow& w) {
  w.setWindowState(Qt::WindowNoState);
  w.hide();
  InitVolumeSlider(w);
}

void ExitProgram(MainWindow& w) {
  Platform& platform = w.platform;
  platform.tray->Remove();
  delete &w;
  platform.terminator->Exit(0);
  std::abort();  // not reached: Exit does not return
}

void OnCloseProgramMenu(MainWindow& w) { ExitProgram(w); }

}  // namespace vexo
