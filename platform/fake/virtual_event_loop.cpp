/*
 * Simulates time for tests. Events sit in a multimap keyed by virtual time and a rising sequence
 * number, so events due at the same microsecond run in scheduling order. Wait and RunUntil drain
 * it through DispatchOne, which moves the clock to each event's time before running it. Timers
 * share a state block whose generation number cancels stale ticks.
 */
#include "platform/fake/virtual_event_loop.h"

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

struct TimerState {
  int interval = 0;
  uint64_t generation = 0;
  std::function<void()> on_tick;
};

class VirtualTimer final : public Timer {
 public:
  VirtualTimer(VirtualEventLoop& loop, std::function<void()> on_tick)
      : loop_(loop), state_(std::make_shared<TimerState>()) {
    state_->on_tick = std::move(on_tick);
  }
  // Bumping the generation makes any tick already scheduled return without firing.
  ~VirtualTimer() override { ++state_->generation; }

  void SetInterval(int milliseconds) override {
    state_->interval = milliseconds > 0 ? milliseconds : 0;
    // Each call starts a new generation, so the tick armed for the old interval is ignored and the
    // period restarts from now.
    ++state_->generation;
    if (state_->interval > 0) Arm(loop_, state_, loop_.NowMicros() + state_->interval * 1000LL);
  }
  int Interval() const override { return state_->interval; }

 private:
  static void Arm(VirtualEventLoop& loop, const std::shared_ptr<TimerState>& state, int64_t at) {
    const uint64_t generation = state->generation;
    std::weak_ptr<TimerState> weak = state;
    // Captures a weak reference and the generation at arming time; the tick fires only if the
    // timer still exists and nothing changed the generation since.
    loop.Schedule(at, [&loop, weak, generation, at] {
      auto s = weak.lock();
      if (!s || s->generation != generation) return;
      // The next tick is due one interval later; a handler that waits sees it nested.
      Arm(loop, s, at + s->interval * 1000LL);
      auto tick = s->on_tick;
      tick();
    });
  }

  VirtualEventLoop& loop_;
  std::shared_ptr<TimerState> state_;
};

}  // namespace

VirtualEventLoop::VirtualEventLoop(QDateTime start) : start_(std::move(start)) {}

void VirtualEventLoop::Wait(int32_t microseconds, const std::function<int64_t()>& shorter) {
  // Every request is recorded, including zero and negative ones that return at once.
  waits_.push_back(microseconds);
  if (microseconds <= 0) return;
  const int64_t start = now_us_;
  int64_t deadline = start + microseconds;
  ++depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  do {
    // shorter is asked before each dispatch, the first included; a result past the current
    // deadline never lengthens the wait.
    if (shorter) deadline = std::min(deadline, start + shorter());
  } while (DispatchOne(deadline, false));
  if (now_us_ < deadline) now_us_ = deadline;
}

bool VirtualEventLoop::DispatchOne(int64_t limit_us, bool inclusive) {
  auto it = queue_.begin();
  if (it == queue_.end()) return false;
  const int64_t at = it->first.first;
  // A wait excludes events due exactly at its deadline, while RunUntil includes them: Wait(1000)
  // from 0 leaves an event at 1000 queued.
  if (inclusive ? at > limit_us : at >= limit_us) return false;
  auto event = std::move(it->second);
  queue_.erase(it);
  if (at > now_us_) now_us_ = at;
  event();
  return true;
}

void VirtualEventLoop::Post(std::function<void()> handler) {
  Schedule(now_us_, std::move(handler));
}

std::unique_ptr<Timer> VirtualEventLoop::NewTimer(std::function<void()> on_tick) {
  return std::make_unique<VirtualTimer>(*this, std::move(on_tick));
}

QDateTime VirtualEventLoop::Now() {
  // Microseconds are truncated to whole milliseconds before the SetNow offset is added.
  return start_.addMSecs(now_us_ / 1000).addSecs(clock_offset_s_);
}

// The offset holds whole seconds only, so any fraction of a second in the difference is lost.
void VirtualEventLoop::SetNow(const QDateTime& local) { clock_offset_s_ += Now().secsTo(local); }

void VirtualEventLoop::At(double seconds, std::function<void()> event) {
  Schedule(static_cast<int64_t>(std::llround(seconds * 1e6)), std::move(event));
}

void VirtualEventLoop::After(double seconds, std::function<void()> event) {
  Schedule(now_us_ + static_cast<int64_t>(std::llround(seconds * 1e6)), std::move(event));
}

void VirtualEventLoop::RunUntil(double seconds) {
  const int64_t until = static_cast<int64_t>(std::llround(seconds * 1e6));
  while (DispatchOne(until, true)) {
  }
  if (now_us_ < until) now_us_ = until;
}

void VirtualEventLoop::Schedule(int64_t at_us, std::function<void()> event) {
  queue_.emplace(std::make_pair(at_us, seq_++), std::move(event));
}

}  // namespace vexo
