/*
 * Sets up the call list's column widths and the log box, gives the list a right-button menu with
 * two actions, and routes 服务器1's connect and data events to the call handlers. The server's
 * callbacks hold a QPointer to the window, so events that arrive after the window is gone are
 * dropped.
 */
#include "callserver/bindings.h"

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include "callserver/call_handling.h"
#include "callserver/call_server.h"
#include "window/main_window.h"

namespace vexo {

void BindCallServer(MainWindow& w) {
  QTreeWidget* list = w.ui.用户列表框;
  // Pixel widths of the four columns in order: seat code, IP, request text and call time, as
  // OnServerDataArrived fills them.
  const int widths[] = {60, 100, 200, 170};
  for (int i = 0; i < 4; ++i) list->setColumnWidth(i, widths[i]);

  SetUpLogBox(w.ui.状态编辑框);

  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, &w,
                   [&w](const QPoint& pos) { ShowCallListMenu(w, pos); });
  QObject::connect(w.右键菜单.addAction(QStringLiteral("回复消息")), &QAction::triggered, &w,
                   [&w] { OnReplyMessageMenu(w); });
  QObject::connect(w.右键菜单.addAction(QStringLiteral("删除消息")), &QAction::triggered, &w,
                   [&w] { OnDeleteMessageMenu(w); });

  // The server outlives the window; its events find no window once it has gone.
  QPointer<MainWindow> window(&w);
  w.服务器1.on_connected = [window](TcpServer::ClientId, const std::string& address) {
    if (window) OnClientConnected(*window, address);
  };
  w.服务器1.on_data = [window](TcpServer::ClientId client, const std::string& address,
                               const std::string& bytes) {
    if (window) OnServerDataArrived(*window, client, address, bytes);
  };
}

}  // namespace vexo
