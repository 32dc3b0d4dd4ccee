// The event-pumping wait: on the virtual loop for nesting and order, and once on Qt's loop.
#include "platform/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <climits>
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

}  // namespace
}  // namespace vexo
