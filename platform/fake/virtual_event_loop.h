#pragma once
// The test backend of time: a virtual clock and a queue of scheduled events. A wait dispatches,
// in time order, every event due before its deadline, each nested, then sets the clock to its
// deadline unless a nested handler already took it further.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/event_loop.h"

namespace vexo {

class VirtualEventLoop final : public EventLoop {
 public:
  explicit VirtualEventLoop(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));

  void Wait(int32_t microseconds, const std::function<int64_t()>& shorter = {}) override;
  void Post(std::function<void()> handler) override;
  std::unique_ptr<Timer> NewTimer(std::function<void()> on_tick) override;
  QDateTime Now() override;

  // Test driver. Times are virtual seconds since the loop was made.
  void At(double seconds, std::function<void()> event);
  void After(double seconds, std::function<void()> event);
  // Runs as the top-level message loop: every event due up to and including `seconds`.
  void RunUntil(double seconds);
  void RunFor(double seconds) { RunUntil(NowSeconds() + seconds); }
  // Time passes while the window thread is held in a synchronous call: nothing is dispatched,
  // and what fell due meanwhile runs at the next wait.
  void Hold(int64_t microseconds) { now_us_ += microseconds > 0 ? microseconds : 0; }
  // The clock, as the fake clock setter and the tests set it: Now() reads `local` from here on,
  // while the virtual time and the events scheduled on it go on unchanged.
  void SetNow(const QDateTime& local);

  int64_t NowMicros() const { return now_us_; }
  double NowSeconds() const { return static_cast<double>(now_us_) / 1e6; }
  int WaitDepth() const { return depth_; }
  std::size_t Pending() const { return queue_.size(); }
  // Microseconds asked of each Wait, in call order.
  const std::vector<int32_t>& WaitsAsked() const { return waits_; }

  void Schedule(int64_t at_us, std::function<void()> event);

 private:
  // Runs the first event when it is due before `limit_us` (or up to and including it, when
  // `inclusive`); false when none is.
  bool DispatchOne(int64_t limit_us, bool inclusive);

  QDateTime start_;
  int64_t clock_offset_s_ = 0;  // from SetNow
  int64_t now_us_ = 0;
  uint64_t seq_ = 0;
  int depth_ = 0;
  std::vector<int32_t> waits_;
  std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> queue_;
};

}  // namespace vexo
