/*
 * Assembles a Platform from the real backends: each backend is made once by its factory and owned
 * by a unique_ptr member, and its raw pointer is copied into the matching Platform field for the
 * rest of the program.
 */
#include "platform/real/backends.h"

namespace vexo {
namespace {

struct RealPlatform final : Platform {
  RealPlatform()
      : loop_(MakeQtEventLoop()),
        player_(MakeSdlMediaPlayer()),
        music_(MakeMprisMusicControl()),
        mixer_(MakeAlsaMixer()),
        dialogs_(MakeQtDialogs()),
        hotkey_(MakeX11HotKey()),
        autostart_(MakeXdgAutostart()),
        launcher_(MakeProcessLauncher()),
        files_(MakeFiles()),
        terminator_(MakeTerminator()),
        tray_(MakeQtTrayIcon()),
        server_(MakeEpollTcpServer()),
        http_(MakeCurlHttpClient()),
        clock_(MakeTimedateClockSetter()) {
    // The Platform fields only borrow these pointers, which stay valid as long as this object owns
    // the backends.
    loop = loop_.get();
    player = player_.get();
    music = music_.get();
    mixer = mixer_.get();
    dialogs = dialogs_.get();
    hotkey = hotkey_.get();
    autostart = autostart_.get();
    launcher = launcher_.get();
    files = files_.get();
    terminator = terminator_.get();
    tray = tray_.get();
    server = server_.get();
    http = http_.get();
    clock = clock_.get();
  }
  // Members are built in this declaration order and destroyed in reverse, so loop_ is made first
  // and destroyed last; reordering them changes both.
  std::unique_ptr<EventLoop> loop_;
  std::unique_ptr<MediaPlayer> player_;
  std::unique_ptr<MusicControl> music_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<HotKey> hotkey_;
  std::unique_ptr<Autostart> autostart_;
  std::unique_ptr<Launcher> launcher_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Terminator> terminator_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<TcpServer> server_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<ClockSetter> clock_;
};

}  // namespace

std::unique_ptr<Platform> MakeRealPlatform() { return std::make_unique<RealPlatform>(); }

}  // namespace vexo
