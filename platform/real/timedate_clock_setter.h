#pragma once
// Setting the clock through systemd's time service on the system bus.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/clock_setter.h"

namespace vexo {

// Asks org.freedesktop.timedate1 on the system bus (QDBusConnection::systemBus(), so
// DBUS_SYSTEM_BUS_ADDRESS is honoured) to set the time, allowing interactive authorisation.
// Where the bus or the service is absent, `set_realtime` is called instead with the time, in
// microseconds since the epoch (UTC). MakeTimedateClockSetter() passes clock_settime.
std::unique_ptr<ClockSetter> MakeTimedateClockSetter(
    std::function<void(int64_t usec_utc)> set_realtime);

}  // namespace vexo
