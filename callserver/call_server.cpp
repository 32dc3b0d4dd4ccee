#include "callserver/call_server.h"

#include "app/bindings.h"
#include "app/main_window.h"

namespace vexo {

void StartCallServer(MainWindow&) {}
void StopCallServer(MainWindow&) {}
void BindCallServer(MainWindow&) {}

}  // namespace vexo
