/*
 * Installs the fake platform's virtual loop as the current loop before building the MainWindow and
 * clears it after deleting the window, then reads the window's log box and the fake log's message
 * records.
 */
#include "support/window_fixture.h"

#include "app/lifetime.h"
#include "callserver/call_server.h"
#include "common/gbk.h"

namespace vexo {

void WindowTest::SetUp() {
  SetCurrentEventLoop(&p.virtual_loop);
  w = new MainWindow(p);
}

void WindowTest::TearDown() {
  // The window is deleted while the virtual loop is still current.
  delete w.data();
  SetCurrentEventLoop(nullptr);
}

void WindowTest::Create() { OnMainWindowCreated(*w); }

std::string WindowTest::LogText() const {
  FlushLog(*w);
  return ToGbk(w->ui.状态编辑框->toPlainText());
}

std::vector<std::string> WindowTest::Messages() const {
  std::vector<std::string> shown;
  for (const auto& what : p.log.Whats("message ")) {
    // substr(8) drops the eight-character "message " prefix, and "message closed" entries are left
    // out.
    if (what != "message closed") shown.push_back(GbkToUtf8(what.substr(8)));
  }
  return shown;
}

}  // namespace vexo
