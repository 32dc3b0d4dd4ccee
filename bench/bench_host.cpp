// The program's own start-up (the real platform, the splash, the creation sequence of the main
// window, hidden as on a desk with a tray) with a statistics line on standard input for the
// benchmark: "stats" prints the number of listed calls and the resident memory.
// Usage: call_bench_host PORT CLOSING_CLIP
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTreeWidget>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/fonts.h"
#include "app/lifetime.h"
#include "callserver/call_server.h"
#include "common/widget_text.h"
#include "platform/platform.h"
#include "window/main_window.h"

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  vexo::ReserveSeatDescriptors();
  vexo::ChooseRealEventDispatcher();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  vexo::InstallFonts();
  auto platform = vexo::MakeRealPlatform();
  vexo::SetCurrentEventLoop(platform->loop);
  vexo::MainWindow* w = vexo::OnSplashWindowCreated(new vexo::SplashWindow, *platform);
  // Without a tray (as here) the window shows; on a desk with a tray it starts hidden, and so it
  // is measured, unless VEXO_BENCH_SHOWN=1 asks for the shown window (painted as calls come).
  if (qgetenv("VEXO_BENCH_SHOWN") != "1") w->hide();
  // The settings this run uses, as a settings file would give them.
  w->PortSettingText = argv[1];
  vexo::SetText(w->ui.尾句播放服务员, argv[2]);
  vexo::StartCallServer(*w);
  std::printf("listening %d\n", w->服务器1.Port());
  std::fflush(stdout);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      QApplication::exit(0);
      return;
    }
    std::printf("rows %d rss_kb %ld\n", w->ui.用户列表框->topLevelItemCount(), ResidentKb());
    std::fflush(stdout);
  });
  return QApplication::exec();
}
