#pragma once
// Every platform facility the system uses, as one bundle handed to MainWindow.
#include <memory>
#include <optional>

#include "platform/clock_setter.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/http_client.h"
#include "platform/media_player.h"
#include "platform/mixer.h"
#include "platform/music_control.h"
#include "platform/system_services.h"
#include "platform/tcp_server.h"
#include "platform/tray_icon.h"

namespace vexo {

struct Platform {
  virtual ~Platform() = default;
  EventLoop* loop = nullptr;
  MediaPlayer* player = nullptr;
  MusicControl* music = nullptr;
  Mixer* mixer = nullptr;
  Dialogs* dialogs = nullptr;
  HotKey* hotkey = nullptr;
  Autostart* autostart = nullptr;
  Launcher* launcher = nullptr;
  Files* files = nullptr;
  Terminator* terminator = nullptr;
  TrayIcon* tray = nullptr;
  TcpServer* server = nullptr;
  HttpClient* http = nullptr;
  ClockSetter* clock = nullptr;
};

// The real backends: Qt's loop, SDL audio, MPRIS, ALSA, X11, Qt widgets and network.
std::unique_ptr<Platform> MakeRealPlatform();
// At start-up, before any other thread exists (before the application object is made): raises
// the limit of open files for the seats the call server admits and makes the process's table of
// descriptors as large as they need, so that it does not grow while seats connect (which holds
// a process that has threads up for milliseconds each time). The call server does it too, for
// a program that did not.
void ReserveSeatDescriptors();
// Before the application object is made: the real loop runs on Qt's own event dispatcher
// rather than glib's, which costs less per event (every call posts one). A QT_NO_GLIB that
// the environment already sets is left as it is.
void ChooseRealEventDispatcher();
// The connection that the display check opened, closed by Close() or at the end of its scope.
// It is kept until the application object has made its own connection: when the program is the
// X server's only client (a session that runs it alone, a bare Xvfb), closing that last
// connection makes the server reset, which can drop Qt's connection made just then (Qt aborts).
class DesktopDisplayHold {
 public:
  explicit DesktopDisplayHold(void* display = nullptr) noexcept : display_(display) {}
  DesktopDisplayHold(DesktopDisplayHold&& other) noexcept;
  DesktopDisplayHold(const DesktopDisplayHold&) = delete;
  DesktopDisplayHold& operator=(const DesktopDisplayHold&) = delete;
  DesktopDisplayHold& operator=(DesktopDisplayHold&&) = delete;
  ~DesktopDisplayHold();
  void Close();

 private:
  void* display_;  // Xlib's Display, or none where no X display is needed
};
// Before the application object is made: whether the X display that the program's windows and
// hot key need can be opened; says on the terminal why not (Qt itself would abort). A reachable
// display comes with the check's connection still open, to be closed once QApplication exists.
std::optional<DesktopDisplayHold> DesktopDisplayReachable();

}  // namespace vexo
