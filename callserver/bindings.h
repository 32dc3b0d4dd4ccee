#pragma once

namespace vexo {

class MainWindow;

// Sets up the call list and the log box, binds the call list's menu and the events of 服务器1
// to their handlers.
void BindCallServer(MainWindow& w);

}  // namespace vexo
