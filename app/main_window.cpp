/*
 * Builds MainWindow from the platform's player, server, mixer and three loop timers, then lays out
 * the form. It adds a bold toolbar and a two-part status bar by hand and binds every event last. A
 * close request goes to OnMainWindowCloseQuery, and status parts are read and written as GBK text.
 */
#include "window/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include "app/bindings.h"
#include "app/lifetime.h"
#include "common/gbk.h"

namespace vexo {

MainWindow::MainWindow(Platform& p)
    : platform(p),
      媒体播放1(*p.player),
      服务器1(*p.server),
      主系统音量(*p.mixer),
      时钟1(p.loop->NewTimer([this] { OnTimerTick(*this, 1); })),
      时钟2(p.loop->NewTimer([this] { OnTimerTick(*this, 2); })),
      时钟3(p.loop->NewTimer([this] { OnTimerTick(*this, 3); })) {
  ui.setupUi(this);
  // The designed size becomes fixed and the maximise button is removed next, so the window can
  // never be resized.
  setFixedSize(size());
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

  工具条1 = new QToolBar(this);
  工具条1->setObjectName(QStringLiteral("工具条1"));
  工具条1->setGeometry(0, 0, 530, 40);
  工具条1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  工具条1->setMovable(false);
  QFont toolbar_font(QStringLiteral("宋体"));
  toolbar_font.setPixelSize(12);
  toolbar_font.setBold(true);
  工具条1->setFont(toolbar_font);

  状态条1 = new QStatusBar(this);
  状态条1->setObjectName(QStringLiteral("状态条1"));
  状态条1->setSizeGripEnabled(false);
  // The status bar is placed by hand along the window's bottom edge, 22 px high.
  状态条1->setGeometry(0, height() - 22, width(), 22);
  const int widths[2] = {350, 300};
  for (int i = 0; i < 2; ++i) {
    status_parts[i] = new QLabel(状态条1);
    status_parts[i]->setTextFormat(Qt::PlainText);  // a status text is shown as it stands
    status_parts[i]->setFixedWidth(widths[i]);
    状态条1->addWidget(status_parts[i]);
  }

  显示.setTitle(QStringLiteral("显示"));
  右键菜单.setTitle(QStringLiteral("右键菜单"));

  // Binding runs last because the toolbar, the status parts and the menus it connects must already
  // exist.
  BindMainWindow(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event) {
  if (OnMainWindowCloseQuery(*this)) {
    event->accept();
  } else {
    event->ignore();
  }
}

// part must be 0 or 1, an index of status_parts; it is not checked.
void SetStatusPart(MainWindow& w, int part, const std::string& gbk) {
  w.status_parts[part]->setText(FromGbk(gbk));
}

std::string StatusPart(const MainWindow& w, int part) {
  return ToGbk(w.status_parts[part]->text());
}

}  // namespace vexo
