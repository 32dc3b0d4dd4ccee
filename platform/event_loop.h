#pragma once
// Time is a platform facility: every wait, timer and clock reading goes through EventLoop, so
// the real program runs on Qt's loop and the tests on a virtual clock with the same nesting.
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexo {

// A repeating timer whose ticks are window events. Interval 0 stops it; setting any interval
// (also the one it already has) starts the period anew.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Processes window events until at least `microseconds` have passed. Returns at once, without
  // processing anything, for 0 or less. A handler that runs inside runs to its end, and nested
  // waits keep their own deadlines. When `shorter` is given, it is asked again after each
  // event handled inside: a length it gives (microseconds from the wait's start) below the
  // wait's own becomes the wait's length, so that the wait may end at once.
  virtual void Wait(int32_t microseconds, const std::function<int64_t()>& shorter = {}) = 0;
  // Queues a handler to run as a window event (the next time events are processed).
  virtual void Post(std::function<void()> handler) = 0;
  virtual std::unique_ptr<Timer> NewTimer(std::function<void()> on_tick) = 0;
  // The local date-time. The loop reads the clock and never sets it: that is the clock
  // setter's (platform/clock_setter.h).
  virtual QDateTime Now() = 0;
  // The local date-time read now, as date-time text (common/datetime.h).
  virtual std::string NowText();
};

// The loop that WaitMicroseconds and the posted handlers use.
EventLoop& CurrentEventLoop();
void SetCurrentEventLoop(EventLoop* loop);

}  // namespace vexo
