#pragma once
// Client calls: the reply, the call list 用户列表框, the log line, the counter, the
// call-interval gate and the announcement of each request keyword.
#include <QPoint>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/tcp_server.h"

namespace vexo {

class MainWindow;

// Handles one delivery of 服务器1 from `client`, whose address ("ip:port") is `address`:
// answers it, lists, logs and counts it with the client's IP and, past the call-interval gate,
// announces it.
void OnServerDataArrived(MainWindow& w, TcpServer::ClientId client, const std::string& address,
                         const std::string& bytes);
// The lines of a message: split at every CR LF (a lone LF or CR ends no line). The empty
// message has no line.
std::vector<std::string> ParseClientMessage(const std::string& text);
// A text of the message as the call list keeps it: at most its first kShownTextBytes bytes,
// cut between two characters (never inside a two- or four-byte code) and then marked with
// "…"; a shorter text stays whole.
constexpr std::size_t kShownTextBytes = 1024;
std::string ShownText(const std::string& gbk);
// The call list keeps its most recent rows, this many (weeks of a busy café's calls); the
// oldest go. The counter in the status bar goes on counting every call.
constexpr int kKeptRows = 50000;
// True when the call in `row` of 用户列表框 lies more than 呼叫相隔时间编辑框 seconds after the
// row before it, both times read back from the list; the first row always passes.
bool CallIntervalGate(MainWindow& w, int row);

// Right-button click on 用户列表框 at `pos` (viewport coordinates): pops up 右键菜单 there.
void ShowCallListMenu(MainWindow& w, const QPoint& pos);
void OnReplyMessageMenu(MainWindow& w);
void OnDeleteMessageMenu(MainWindow& w);

}  // namespace vexo
