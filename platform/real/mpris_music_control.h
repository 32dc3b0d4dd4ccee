#pragma once
// The music-pause chord as MPRIS: one PlayPause to each media player on a D-Bus connection.
#include <QDBusConnection>
#include <memory>

#include "platform/music_control.h"

namespace vexo {

// On the given connection; a connection that is not connected gives a control that does
// nothing. MakeMprisMusicControl() uses the session bus.
std::unique_ptr<MusicControl> MakeMprisMusicControl(const QDBusConnection& bus);

}  // namespace vexo
