#pragma once
// Driving Qt's real event loop from a test, bounded in time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

namespace vexo {

// How long the tests with real parts (sockets, processes) wait for what they expect: far more
// than it takes on a machine loaded with other work, and well inside the 300 s that CTest gives
// each test, so that a failure is reported rather than timed out.
constexpr int kDeadlineMs = 60000;

// Processes events until `done` holds or the deadline passes; a ticking timer bounds each
// blocking wait for events.
inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms = kDeadlineMs) {
  QDeadlineTimer deadline(timeout_ms);
  QTimer tick;
  tick.start(5);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace vexo
