// The event-pumping wait: on the virtual loop for nesting and order, and once on Qt's loop.
#include "platform/wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "platform/fake/virtual_event_loop.h"
#include "platform/real/backends.h"

namespace vexo {
namespace {

class VirtualWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentEventLoop(&loop); }
  void TearDown() override { SetCurrentEventLoop(nullptr); }
  void Note(const std::string& what) {
    trace.push_back(std::to_string(loop.NowMicros() / 1000) + "ms " + what);
  }
  VirtualEventLoop loop;
  std::vector<std::string> trace;
};

TEST_F(VirtualWaitTest, ZeroOrNegativeReturnsAtOnceWithoutDispatching) {
  bool ran = false;
  loop.Post([&] { ran = true; });
  for (int32_t n : {0, -1, INT32_MIN}) {
    WaitMicroseconds(n);
    EXPECT_FALSE(ran) << n;
    EXPECT_EQ(loop.NowMicros(), 0) << n;
  }
  WaitMicroseconds(1);
  EXPECT_TRUE(ran);
}

TEST_F(VirtualWaitTest, EventDuringWaitRunsInsideAndWaitKeepsItsLength) {
  loop.At(0.5, [&] { Note("click"); });
  WaitMicroseconds(2000000);
  Note("wait over");
  EXPECT_EQ(trace, (std::vector<std::string>{"500ms click", "2000ms wait over"}));
}

TEST_F(VirtualWaitTest, HandlerOutlastingTheDeadlineEndsTheWaitRightAfterIt) {
  loop.At(1.5, [&] {
    WaitMicroseconds(1000000);  // runs until 2.5 s, past the outer 2 s
    Note("handler done");
  });
  loop.At(2.2, [&] { Note("inside the handler's wait"); });
  WaitMicroseconds(2000000);
  Note("outer over");
  EXPECT_EQ(trace, (std::vector<std::string>{"2200ms inside the handler's wait",
                                             "2500ms handler done", "2500ms outer over"}));
}

TEST_F(VirtualWaitTest, NestedWaitEndsFirstAndOuterKeepsItsOwnDeadline) {
  loop.At(0.2, [&] {
    WaitMicroseconds(300000);
    Note("inner over");
  });
  WaitMicroseconds(1000000);
  Note("outer over");
  EXPECT_EQ(trace, (std::vector<std::string>{"500ms inner over", "1000ms outer over"}));
}

TEST_F(VirtualWaitTest, TimerTicksNestInsideTheirOwnHandlersWait) {
  int depth_seen = 0;
  auto timer = loop.NewTimer([&] {
    Note("tick depth " + std::to_string(loop.WaitDepth()));
    depth_seen = std::max(depth_seen, loop.WaitDepth());
    if (loop.NowMicros() < 2500000) WaitMicroseconds(1500000);
  });
  timer->SetInterval(1000);
  loop.RunUntil(3.0);
  timer->SetInterval(0);
  loop.RunUntil(10.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"1000ms tick depth 0", "2000ms tick depth 1",
                                             "3000ms tick depth 2"}));
}

TEST_F(VirtualWaitTest, LongestWaitIsExact) {
  WaitMicroseconds(INT32_MAX);
  EXPECT_EQ(loop.NowMicros(), int64_t{INT32_MAX});
}

// Qt's loop: a click due during a wait runs inside it, and the wait lasts at least its time.
// Only the lower bound of the wait is exact; a loaded machine may make it end late.
TEST(RealWaitTest, PostedClickRunsInsideAndWaitLastsItsTime) {
  auto real = MakeQtEventLoop();
  SetCurrentEventLoop(real.get());
  QPushButton button;
  bool waiting = false;
  bool clicked_inside = false;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    ++clicks;
    clicked_inside = waiting;
  });
  QElapsedTimer clock;
  clock.start();
  QTimer::singleShot(50, &button, [&] { button.click(); });
  waiting = true;
  WaitMicroseconds(1000000);
  waiting = false;
  const qint64 waited = clock.nsecsElapsed();
  SetCurrentEventLoop(nullptr);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(clicked_inside);
  EXPECT_GE(waited, 1000000000);
  EXPECT_LT(waited, qint64{60} * 1000000000);
}

TEST(RealWaitTest, ZeroWaitDoesNotDispatchPostedEvents) {
  auto real = MakeQtEventLoop();
  SetCurrentEventLoop(real.get());
  bool ran = false;
  real->Post([&] { ran = true; });
  WaitMicroseconds(0);
  EXPECT_FALSE(ran);
  // A short wait dispatches it; on a loaded machine one may pass its deadline before it looks.
  QElapsedTimer clock;
  clock.start();
  while (!ran && clock.elapsed() < 60000) WaitMicroseconds(1000);
  EXPECT_TRUE(ran);
  SetCurrentEventLoop(nullptr);
}

// CPU time of the calling thread, in microseconds.
int64_t ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// What a wait nested in a handler of an outer wait handled while it waited, and what it cost.
struct NestedWaitSeen {
  bool socket_inside = false;
  bool timer_inside = false;
  int64_t cpu_micros = 0;
};

// On Qt's loop: an outer wait of 0.3 s, or of 60 s that `shortened` brings forward to 0.3 s; at
// 0.1 s a posted handler waits 1 s itself (or shows a dialog for 1 s), with a pipe's bytes to read
// and a timer due 0.2 s into its wait. The outer wait learns of its shorter end inside that
// handler, before the handler waits (as a clip's end is noted when the next clip opens), so that it
// is still waiting for 60 s when the nested wait begins.
NestedWaitSeen WaitNestedInAWaitThat(bool shortened, bool dialog) {
  auto real = MakeQtEventLoop();
  SetCurrentEventLoop(real.get());
  NestedWaitSeen seen;
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  bool nested_waiting = false;
  QSocketNotifier readable(pipe_ends[0], QSocketNotifier::Read);
  QObject::connect(&readable, &QSocketNotifier::activated, [&] {
    char byte;
    EXPECT_EQ(read(pipe_ends[0], &byte, 1), 1);
    seen.socket_inside = nested_waiting;
  });
  bool outer_end_known = false;
  // Posted, as the call server and the timers post their handlers.
  QTimer::singleShot(100, [&] {
    real->Post([&] {
      outer_end_known = true;
      EXPECT_EQ(write(pipe_ends[1], "x", 1), 1);
      QTimer::singleShot(200, [&] { seen.timer_inside = nested_waiting; });
      const int64_t cpu_before = ThreadCpuMicros();
      nested_waiting = true;
      if (dialog) {  // a message box's loop, shut after 1 s
        QEventLoop modal;
        QTimer::singleShot(1000, &modal, &QEventLoop::quit);
        modal.exec();
      } else {
        WaitMicroseconds(1000000);
      }
      nested_waiting = false;
      seen.cpu_micros = ThreadCpuMicros() - cpu_before;
    });
  });
  // An outer wait that missed its end would sleep on until the next event: this one, at 40 s.
  QTimer late;
  late.start(40000);
  if (shortened) {
    WaitMicroseconds(60000000, [&] { return outer_end_known ? 300000 : 60000000; });
  } else {
    WaitMicroseconds(300000);
  }
  SetCurrentEventLoop(nullptr);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  return seen;
}

// A wait or a dialog nested in a handler of another wait handles the socket and timer events
// that come while it waits, and sleeps between them, whether or not the outer wait's own end has
// been brought forward meanwhile. The outer one then ends as soon as the handler returns, its own
// time having run out (well within 30 s, which a loaded machine meets).
TEST(RealWaitTest, NestedWaitHandlesEventsAndSleepsWhateverTheOuterWaitsEnd) {
  for (bool dialog : {false, true}) {
    for (bool shortened : {false, true}) {
      SCOPED_TRACE(std::string(dialog ? "dialog" : "wait") + (shortened ? ", shortened" : ""));
      QElapsedTimer clock;
      clock.start();
      const NestedWaitSeen seen = WaitNestedInAWaitThat(shortened, dialog);
      EXPECT_TRUE(seen.socket_inside);
      EXPECT_TRUE(seen.timer_inside);
      // A thread that spins through its second of waiting uses most of it.
      EXPECT_LT(seen.cpu_micros, 300000);
      EXPECT_LT(clock.elapsed(), 30000);
    }
  }
}

}  // namespace
}  // namespace vexo
