/*
 * Tests the date-time text helpers: the 19-character text form, its strict parse, SecondsBetween
 * on two such texts, and the real event loop's NowText. NowText must give the local time of the
 * clock under a fixed zone, and it must change from second to second.
 */
#include "common/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/real/backends.h"
#include "support/pump.h"

namespace vexo {
namespace {

TEST(DateTimeTextTest, RoundTripsToTheSecond) {
  for (const QDateTime& t : {QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)),
                             QDateTime(QDate(1999, 1, 1), QTime(0, 0, 0)),
                             QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999))}) {
    const std::string text = DateTimeText(t);
    // "yyyy-MM-dd HH:mm:ss" is 4+1+2+1+2+1+2+1+2+1+2 = 19 characters.
    ASSERT_EQ(text.size(), 19u) << text;
    const auto back = ParseDateTimeText(text);
    ASSERT_TRUE(back) << text;
    // The text keeps whole seconds, so 23:59:59.999 comes back as 23:59:59.
    EXPECT_EQ(*back, t.addMSecs(-t.time().msec())) << text;
  }
  EXPECT_EQ(DateTimeText(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))), "2026-03-07 14:05:09");
}

TEST(DateTimeTextTest, RejectsWhatIsNotTheForm) {
  for (const char* bad : {"", "2026-12-15", "2026-12-15 10:00", "2026-13-01 00:00:00",
                          "2026-02-30 00:00:00", "2026-12-15 24:00:00", "2026-12-15T10:00:00",
                          "2026-12-15 10:00:00 ", "20x6-12-15 10:00:00"}) {
    EXPECT_FALSE(ParseDateTimeText(bad)) << bad;
    // SecondsBetween gives nothing when either text fails to parse.
    EXPECT_FALSE(SecondsBetween(bad, "2026-12-15 10:00:00")) << bad;
  }
}

TEST(DateTimeTextTest, SecondsBetweenCountsAcrossDaysMonthsAndYears) {
  struct Case {
    const char* from;
    const char* to;
    int64_t seconds;
  } cases[] = {
      {"2026-12-15 10:00:00", "2026-12-15 10:00:00", 0},
      {"2026-12-15 10:00:00", "2026-12-15 10:00:20", 20},
      {"2026-12-15 10:00:20", "2026-12-15 10:00:00", -20},
      {"2026-12-31 23:59:59", "2027-01-01 00:00:01", 2},
      {"2024-02-28 12:00:00", "2024-03-01 12:00:00", 2 * 86400},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds) << c.from;
}

// The real loop keeps the text of the current second: it still reads the local time of the
// clock, not UTC, and follows the clock from second to second.
TEST(DateTimeTextTest, RealLoopTextIsTheLocalTimeOfTheClock) {
  // TZ is saved so that it can be restored at the end. setenv and tzset change the zone for the
  // whole process, including later tests.
  const char* saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  setenv("TZ", "CST-8", 1);  // eight hours east of UTC, without any zone file
  tzset();
  auto loop = MakeQtEventLoop();
  for (int i = 0; i < 3; ++i) {
    const std::string before = DateTimeText(QDateTime::currentDateTime());
    const std::string text = loop->NowText();
    const std::string after = DateTimeText(QDateTime::currentDateTime());
    // A second boundary may fall between the samples, so the text must match either the one taken
    // before it or the one taken after it.
    EXPECT_TRUE(text == before || text == after) << before << " " << text << " " << after;
    if (i < 2) {
      const std::string first = loop->NowText();
      // PumpUntil runs the loop until the text changes, which means the loop follows the clock
      // into the next second.
      EXPECT_TRUE(PumpUntil([&] { return loop->NowText() != first; }))  // into the next second
          << "the text stayed " << first;
    }
  }
  if (saved) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace vexo
