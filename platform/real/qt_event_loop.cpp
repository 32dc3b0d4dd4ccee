#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "common/datetime.h"
#include "platform/real/backends.h"

namespace vexo {
namespace {

using Clock = std::chrono::steady_clock;

// Ticks post their handler, so a handler that waits still sees the timer's next tick nested
// inside its wait (Qt holds back a timer's next timeout while its slot is running).
class QtTimer final : public Timer {
 public:
  explicit QtTimer(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      QMetaObject::invokeMethod(
          &timer_, [this] { on_tick_(); }, Qt::QueuedConnection);
    });
  }
  void SetInterval(int milliseconds) override {
    interval_ = milliseconds > 0 ? milliseconds : 0;
    if (interval_ == 0) {
      timer_.stop();
    } else {
      timer_.start(interval_);
    }
  }
  int Interval() const override { return interval_; }

 private:
  QTimer timer_;
  int interval_ = 0;
  std::function<void()> on_tick_;
};

class QtEventLoop final : public EventLoop {
 public:
  void Wait(int32_t microseconds, const std::function<int64_t()>& shorter) override {
    if (microseconds <= 0) return;
    const auto start = Clock::now();
    int64_t length = microseconds;
    auto deadline = start + std::chrono::microseconds(length);
    // A precise single-shot wake-up at the deadline; no polling in between.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    // A pass over the events runs the posted handlers and then sleeps until the next event. A
    // handler may have brought this wait's end forward, or run a wait of its own past this
    // wait's deadline (the wake-up then fired inside it): the pass returns instead of sleeping,
    // so that the loop below looks again. Only a pass of this wait's own is cut short, never
    // one of a wait or a dialog nested inside it, which must sleep and see its own events.
    // (The connection ends with `wake`.)
    const int own_wait = ++waits_;
    const WaitExit counted{waits_};
    QThread* const thread = QThread::currentThread();
    const int own_loop_level = thread->loopLevel();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher) {
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &wake, [&] {
        if (waits_ != own_wait || thread->loopLevel() != own_loop_level) return;
        if (!wake.isActive() || (shorter && shorter() < length)) dispatcher->interrupt();
      });
    }
    for (;;) {
      if (shorter) {
        const int64_t asked = shorter();
        if (asked < length) {
          length = asked;
          deadline = start + std::chrono::microseconds(length);
          wake.stop();  // set again for the new deadline
        }
      }
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) break;
      if (!wake.isActive()) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        wake.start(static_cast<int>(ms));
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }

  void Post(std::function<void()> handler) override {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(handler),
                              Qt::QueuedConnection);
  }

  std::unique_ptr<Timer> NewTimer(std::function<void()> on_tick) override {
    return std::make_unique<QtTimer>(std::move(on_tick));
  }

  QDateTime Now() override { return QDateTime::currentDateTime(); }

  // Every call is stamped twice (list and log); the local time look-up behind a QDateTime
  // (time zone rules, a check of /etc/localtime) is done once per second of the system clock.
  // Each reading still reads the clock, so a second's rollover shows between two readings, and a
  // clock that is set shows at once.
  std::string NowText() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (!text_second_ || *text_second_ != ts.tv_sec) {
      text_ = DateTimeText(QDateTime::fromSecsSinceEpoch(ts.tv_sec));
      text_second_ = ts.tv_sec;
    }
    return text_;
  }

 private:
  // Counts the waits in progress, innermost last.
  struct WaitExit {
    int& waits;
    ~WaitExit() { --waits; }
  };
  int waits_ = 0;
  std::optional<time_t> text_second_;
  std::string text_;
};

}  // namespace

std::unique_ptr<EventLoop> MakeQtEventLoop() { return std::make_unique<QtEventLoop>(); }

void ChooseRealEventDispatcher() {
  // Read by Qt when it makes the dispatcher of the main thread (and of later threads).
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

}  // namespace vexo
