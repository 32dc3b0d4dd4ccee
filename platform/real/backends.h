/*
 * Declares one factory per facility of the Platform bundle. Each returns a new backend that the
 * caller owns through a unique_ptr; MakeAlsaMixer in alsa_mixer.cpp and MakeEpollTcpServer in
 * epoll_tcp_server.cpp are two of them.
 */
#pragma once
// Factories of the real backends, one per facility.
#include <memory>

#include "platform/platform.h"

namespace vexo {

std::unique_ptr<EventLoop> MakeQtEventLoop();
std::unique_ptr<MediaPlayer> MakeSdlMediaPlayer();
std::unique_ptr<MusicControl> MakeMprisMusicControl();
std::unique_ptr<Mixer> MakeAlsaMixer();
std::unique_ptr<Dialogs> MakeQtDialogs();
std::unique_ptr<HotKey> MakeX11HotKey();
std::unique_ptr<Autostart> MakeXdgAutostart();
std::unique_ptr<Launcher> MakeProcessLauncher();
std::unique_ptr<Files> MakeFiles();
std::unique_ptr<Terminator> MakeTerminator();
std::unique_ptr<TrayIcon> MakeQtTrayIcon();
// Making this server also raises the soft limit of open files, as far as the hard limit allows.
std::unique_ptr<TcpServer> MakeEpollTcpServer();
std::unique_ptr<HttpClient> MakeCurlHttpClient();
std::unique_ptr<ClockSetter> MakeTimedateClockSetter();

}  // namespace vexo
