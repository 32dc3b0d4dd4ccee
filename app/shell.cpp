/*
 * Builds the frame around MainWindow: a toolbar driven by the kToolbar table, the tray menu 显示 and
 * the tray icon's clicks, the about box, and the centred showing of the window. BindShell creates
 * one QAction for each table row and connects it to OnToolbarButton with that row's index. The
 * table's order is therefore the toolbar's order, and toolbar_entries holds the actions at the
 * same indices. Tray clicks arrive through the platform tray's on_event callback and are routed by
 * OnTrayEvent.
 */
#include "app/shell.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QToolBar>

#include "app/lifetime.h"
#include "callserver/call_server.h"
#include "staff/staff_records.h"
#include "staff/staff_window.h"
#include "window/main_window.h"

namespace vexo {

const char* const HomePageAddress = "https://orvane.example/feedback";

namespace {

// Started detached, so the program never waits for the opener; whether it started is not checked.
void OpenHomePage(MainWindow& w) {
  w.platform.launcher->StartDetached("xdg-open", {HomePageAddress});
}

// The toolbar's entries in their order; OnToolbarButton's index is the row's. A row without an
// action is a separator.
struct ToolbarEntry {
  const char* text;
  const char* tip;
  void (*action)(MainWindow&);
};

// Rows 1, 3, 4 and 6 carry actions. OnToolbarButton(w, 3), for example, starts the call server,
// while rows 0, 2 and 5 are separators.
constexpr ToolbarEntry kToolbar[] = {
    {"", "", nullptr},
    {"员工管理", "员工管理", OpenStaffWindow},
    {"", "", nullptr},
    {"启动服务", "启动服务", StartCallServer},
    {"关闭服务", "关闭服务", StopCallServer},
    {"", "", nullptr},
    {"主页", "访问网页给我提出建议或使用情况", OpenHomePage},
};

}  // namespace

AboutWindow::AboutWindow() {
  ui.setupUi(this);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // The box frees itself when 确定 closes it, so the new in OpenAboutWindow needs no matching
  // delete.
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
  // One picture for each size lets Qt choose the nearest size wherever the icon is drawn.
  for (int size : {16, 32, 48, 64, 128}) {
    icon.addFile(QStringLiteral(":/pictures/icon-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

void AttachWindowSkin() {
  // The skin only gives the windows a look; nothing depends on it.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(style);
}

// Codes other than the two button codes are ignored.
void OnTrayEvent(MainWindow& w, int code) {
  if (code == TrayIcon::kRightButton) {
    w.platform.tray->PopUp(w.显示);
  } else if (code == TrayIcon::kLeftButton) {
    ShowMainWindow(w);
  }
}

void ShowMainWindow(MainWindow& w) {
  // The window is shown before its state is cleared, so a window minimised by
  // OnMainWindowCloseQuery comes back in normal placement.
  w.show();
  w.setWindowState(Qt::WindowNoState);
  // Before the window has a screen, the primary screen is used. With no screen at all, the window
  // stays where it is.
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
  // StaffWindow lives on the stack, so RunModal must finish with it before this function returns
  // and destroys it.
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
  // Separators and anything past the toolbar do nothing.
  if (index < 0 || index >= static_cast<int>(std::size(kToolbar))) return;
  if (kToolbar[index].action) kToolbar[index].action(w);
}

void BindShell(MainWindow& w) {
  QObject::connect(w.ui.退出, &QPushButton::clicked, &w, [&w] { ExitProgram(w); });
  for (std::size_t i = 0; i < std::size(kToolbar); ++i) {
    const ToolbarEntry& entry = kToolbar[i];
    // Separators are pushed too, which keeps the indices of toolbar_entries equal to those of
    // kToolbar.
    QAction* action = entry.action ? w.工具条1->addAction(QString::fromUtf8(entry.text))
                                   : w.工具条1->addSeparator();
    if (entry.action) action->setToolTip(QString::fromUtf8(entry.tip));
    w.toolbar_entries.push_back(action);
    // A separator's action is also connected; OnToolbarButton skips it because its action is null.
    QObject::connect(action, &QAction::triggered, &w,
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
  // The callback holds w by reference; ExitProgram removes the tray icon before it deletes the
  // window.
  w.platform.tray->on_event = [&w](int code) { OnTrayEvent(w, code); };
}

}  // namespace vexo
