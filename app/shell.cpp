#include "app/shell.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

#include "app/lifetime.h"
#include "app/main_window.h"
#include "callserver/call_server.h"
#include "staff/staff_records.h"
#include "staff/staff_window.h"

namespace vexo {

const char* const HomePageAddress = "https://orvane.example/feedback";

AboutWindow::AboutWindow() {
  ui.setupUi(this);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(375, 262);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(236, 236, 236));
  setPalette(grey);
  setAutoFillBackground(true);
  // 新宋体 with a 12-pixel character height, as a pixel size (a point size would follow the
  // screen's resolution).
  QFont button_font(QStringLiteral("新宋体"));
  button_font.setPixelSize(12);
  ui.确定->setFont(button_font);
  QObject::connect(ui.确定, &QPushButton::clicked, this, [this] { CloseAboutWindow(*this); });
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    icon.addFile(QStringLiteral(":/pictures/icon-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

void AttachWindowSkin() {
  // The skin only gives the windows a look; nothing depends on it.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
}

void OnTrayEvent(MainWindow& w, int code) {
  if (code == 3) {
    w.platform.tray->PopUp(w.显示);
  } else if (code == 2) {
    ShowMainWindow(w);
  }
}

void ShowMainWindow(MainWindow& w) {
  w.show();
  w.setWindowState(Qt::WindowNoState);
  QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = w.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    w.move(frame.topLeft());
  }
  w.raise();
  w.activateWindow();
}

void OpenStaffWindow(MainWindow& w) {
  StaffWindow staff(w);
  OnStaffWindowCreated(staff);
  w.platform.dialogs->RunModal(staff);
}

AboutWindow* OpenAboutWindow() {
  auto* about = new AboutWindow;
  about->show();
  OnAboutWindowCreated(*about);
  return about;
}

void OnAboutWindowCreated(AboutWindow&) {}

void CloseAboutWindow(AboutWindow& about) { about.close(); }

void OnToolbarButton(MainWindow& w, int index) {
  switch (index) {
    case 1:
      OpenStaffWindow(w);
      break;
    case 3:
      StartCallServer(w);
      break;
    case 4:
      StopCallServer(w);
      break;
    case 6:
      w.platform.launcher->StartDetached("xdg-open", {HomePageAddress});
      break;
    default:
      break;  // separators and anything else
  }
}

void BindShell(MainWindow& w) {
  QObject::connect(w.ui.退出, &QPushButton::clicked, &w, [&w] { ExitProgram(w); });
  for (std::size_t i = 0; i < w.toolbar_entries.size(); ++i) {
    QObject::connect(w.toolbar_entries[i], &QAction::triggered, &w,
                     [&w, i] { OnToolbarButton(w, static_cast<int>(i)); });
  }
  QObject::connect(w.显示.addAction(QStringLiteral("显示程序")), &QAction::triggered, &w,
                   [&w] { ShowMainWindow(w); });
  QObject::connect(w.显示.addAction(QStringLiteral("员工管理")), &QAction::triggered, &w,
                   [&w] { OpenStaffWindow(w); });
  QObject::connect(w.显示.addAction(QStringLiteral("关于程序")), &QAction::triggered, &w,
                   [] { OpenAboutWindow(); });
  w.显示.addSeparator();
  QObject::connect(w.显示.addAction(QStringLiteral("关闭程序  ")), &QAction::triggered, &w,
                   [&w] { OnCloseProgramMenu(w); });
  w.platform.tray->on_event = [&w](int code) { OnTrayEvent(w, code); };
}

}  // namespace vexo
