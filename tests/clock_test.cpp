// The clock display and the web time on the virtual loop with the recording fakes, and the
// reading of the "Date" header.
#include "app/clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

#include "common/datetime.h"
#include "common/gbk.h"
#include "common/widget_text.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

std::string Parsed(const std::string& header) {
  const auto t = ParseHttpDateHeader(header);
  return t ? DateTimeText(*t) : "(unread)";
}

TEST(ParseHttpDateHeaderTest, GmtTimePlusEightHours) {
  struct Case {
    const char* header;
    const char* result;
  } cases[] = {
      {"Tue, 15 Nov 1994 08:12:31 GMT", "1994-11-15 16:12:31"},
      {"Sun, 31 Dec 2023 20:00:00 GMT", "2024-01-01 04:00:00"},  // into the next year
      {"Fri, 03 May 2024 07:05:09 GMT", "2024-05-03 15:05:09"},
      {"Wed, 28 Feb 2024 16:00:00 GMT", "2024-02-29 00:00:00"},  // leap day
      {"Thu, 29 Feb 2024 23:59:59 GMT", "2024-03-01 07:59:59"},
      {"Tue, 15 Nov 1994 00:00:00 GMT", "1994-11-15 08:00:00"},
      // The weekday is not looked at, nor anything after a second ", ", nor a fifth piece.
      {"Xyz, 15 Nov 1994 08:12:31 GMT", "1994-11-15 16:12:31"},
      {"Tue, 15 Nov 1994 08:12:31 GMT, later", "1994-11-15 16:12:31"},
      {"Tue, 15 Nov 1994 08:12:31 +0000", "1994-11-15 16:12:31"},
      {"Tue, 15 Nov 1994 08:12:31", "1994-11-15 16:12:31"},
      {"Tue, 5 Nov 1994 8:12:31 GMT", "1994-11-05 16:12:31"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.header), c.result) << c.header;
}

TEST(ParseHttpDateHeaderTest, EveryMonthNameGivesItsMonth) {
  const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    const std::string header = std::string("Mon, 10 ") + names[m - 1] + " 2025 01:02:03 GMT";
    char expected[32];
    std::snprintf(expected, sizeof expected, "2025-%02d-10 09:02:03", m);
    EXPECT_EQ(Parsed(header), expected) << header;
  }
}

TEST(ParseHttpDateHeaderTest, MissingPiecesAndUnknownMonthsLeaveItUnread) {
  for (const char* header : {
           "",
           "Tue 15 Nov 1994 08:12:31 GMT",   // no ", "
           "Tue,15 Nov 1994 08:12:31 GMT",   // no ", " either
           "Tue, 15 Nov 1994 GMT",           // three pieces at " "
           "Tue, 15 Nov 1994 08:12 GMT",     // two pieces at ":"
           "Tue, 15 nov 1994 08:12:31 GMT",  // month names are compared as they are
           "Tue, 15 NOV 1994 08:12:31 GMT",
           "Tue, 15 November 1994 08:12:31 GMT",
           "Tue, 15 11 1994 08:12:31 GMT",
           "Tue,  15 Nov 1994 08:12:31 GMT",  // two blanks: the day is the empty piece
           "Tue, 31 Nov 1994 08:12:31 GMT",   // no such day
           "Tue, 15 Nov 1994 24:00:00 GMT",   // no such hour
           "Tue, 15 Nov 1994 08:60:00 GMT",
           "Tue, 15 Nov 1994 xx:12:31 GMT",
           "Tue, 15 Nov 1994 08:12:3a GMT",
           "Tue, 15 Nov 0 08:12:31 GMT",
       }) {
    EXPECT_EQ(Parsed(header), "(unread)") << header;
  }
}

// Eight hours on the calendar: a daylight-saving change of the PC's zone plays no part.
TEST(ParseHttpDateHeaderTest, ThePcsTimeZoneIsNotUsed) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  // Clocks go forward at 02:00 on 10 March 2024 in this zone.
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  EXPECT_EQ(Parsed("Sat, 09 Mar 2024 20:30:00 GMT"), "2024-03-10 04:30:00");
  EXPECT_EQ(Parsed("Sun, 03 Nov 2024 20:30:00 GMT"), "2024-11-04 04:30:00");
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

class ClockTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    p.fake_files.program_folder = folder.path().toStdString();
  }
  void WriteSettings(const std::string& utf8) {
    std::ofstream(folder.path().toStdString() + "/catsrvps.dll", std::ios::binary)
        << Utf8ToGbk(utf8);
  }
  // A first fetch that shows a web time, to see what later fetches leave alone.
  void FetchOnce() {
    p.fake_http.answers.push_back({"Tue, 15 Nov 1994 08:12:31 GMT", 0});
    ASSERT_TRUE(FetchWebTime(*w));
    ASSERT_EQ(Text(w->ui.透明标签2), "1994-11-15 16:12:31");
    p.log.Clear();
  }
  std::string Shown() const { return GbkToUtf8(Text(w->ui.现在时间显示)); }
  QTemporaryDir folder;
};

TEST_F(ClockTest, ClockShowsNothingUntilTheFirstTickThenEverySecond) {
  Create();
  EXPECT_EQ(Shown(), "");
  loop.RunUntil(0.999);
  EXPECT_EQ(Shown(), "");
  for (int s = 1; s <= 3; ++s) {
    loop.RunUntil(s);
    EXPECT_EQ(Shown(), "现在时间： 2026-12-15 10:00:0" + std::to_string(s));
  }
  // The clock is read at each tick: a clock set meanwhile shows at the next one.
  loop.SetNow(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
  loop.RunUntil(4);
  EXPECT_EQ(Shown(), "现在时间： 2027-01-02 03:04:06");
}

TEST_F(ClockTest, RefreshOnTheSecondPageLoadsThenFetches) {
  WriteSettings("[服务器]\n端口=8123\n对时网址= http://127.0.0.1:8080/ \n");
  p.fake_http.answers.push_back({"Fri, 03 May 2024 07:05:09 GMT", 1.5});
  w->ui.刷新配置1->click();
  EXPECT_EQ(w->PortSettingText, "8123");
  EXPECT_EQ(p.log.Whats(), (std::vector<std::string>{
                               "hotkey 3 88",
                               "http GET http://127.0.0.1:8080/",
                               "http date Fri, 03 May 2024 07:05:09 GMT",
                           }));
  EXPECT_EQ(Text(w->ui.透明标签2), "2024-05-03 15:05:09");
  // The PC's time is read after the answer, which took 1.5 s.
  EXPECT_EQ(Text(w->ui.透明标签1), "2026-12-15 10:00:01");
  EXPECT_TRUE(p.log.Whats("message").empty());

  // The other refresh button only loads.
  p.log.Clear();
  w->ui.刷新配置->click();
  EXPECT_TRUE(p.log.Whats("http").empty());
}

TEST_F(ClockTest, WithoutItsKeyTheWebTimeComesFromOurDefaultAddress) {
  for (const char* file : {"", "[服务器]\n对时网址=\n", "[服务器]\n对时网址=  \n"}) {
    WriteSettings(file);
    w->ui.刷新配置1->click();
    EXPECT_EQ(p.log.Whats("http GET"),
              std::vector<std::string>{std::string("http GET ") + kDefaultWebTimeAddress})
        << file;
    p.log.Clear();
  }
}

TEST_F(ClockTest, AFetchWithoutAReadableDateChangesNoLabel) {
  FetchOnce();
  struct Case {
    const char* what;
    std::optional<FakeHttpAnswer> answer;
    int64_t held_us;  // how long the window thread is held
  } cases[] = {
      {"request failed", std::nullopt, 0},
      {"no Date header", FakeHttpAnswer{std::nullopt, 0.2}, 200000},
      {"never answers", FakeHttpAnswer{"Tue, 15 Nov 1994 08:12:31 GMT", 3600}, 5000000},
      {"unknown month", FakeHttpAnswer{"Sun, 31 Foo 2023 20:00:00 GMT", 0}, 0},
      {"missing piece", FakeHttpAnswer{"Sun, 31 Dec 2023", 0}, 0},
  };
  for (const Case& c : cases) {
    if (c.answer) p.fake_http.answers.push_back(*c.answer);
    const int64_t before = loop.NowMicros();
    w->ui.刷新配置1->click();
    EXPECT_EQ(loop.NowMicros() - before, c.held_us) << c.what;
    EXPECT_EQ(Text(w->ui.透明标签2), "1994-11-15 16:12:31") << c.what;
    EXPECT_EQ(Text(w->ui.透明标签1), "2026-12-15 10:00:00") << c.what;
    EXPECT_TRUE(p.log.Whats("message").empty()) << c.what;
  }
}

TEST_F(ClockTest, SyncSetsTheClockToTheWebTimeItFetched) {
  Create();
  p.fake_http.answers.push_back({"Sun, 31 Dec 2023 20:00:00 GMT", 0.5});
  loop.At(2.5, [&] { w->ui.对时->click(); });
  loop.RunUntil(2.5);
  EXPECT_EQ(p.log.Timeline("set-clock"),
            std::vector<std::string>{"3.0 set-clock 2024-01-01 04:00:00"});
  EXPECT_EQ(Text(w->ui.透明标签2), "2024-01-01 04:00:00");
  EXPECT_EQ(Text(w->ui.透明标签1), "2026-12-15 10:00:03");
  loop.RunUntil(3);
  EXPECT_EQ(Shown(), "现在时间： 2024-01-01 04:00:00");
  loop.RunUntil(4);
  EXPECT_EQ(Shown(), "现在时间： 2024-01-01 04:00:01");
}

TEST_F(ClockTest, SyncWithoutAFreshWebTimeLeavesTheClockAlone) {
  FetchOnce();
  // An earlier web time is shown, but this click fetched none.
  const std::vector<std::optional<FakeHttpAnswer>> answers = {
      std::nullopt,                                         // request failed
      FakeHttpAnswer{std::nullopt, 0},                      // no Date header
      FakeHttpAnswer{"Sun, 31 Dec 2023 20:00:00 GMT", 10},  // too late
      FakeHttpAnswer{"Sun, 31 Dec 2023 20:00 GMT", 0},      // unreadable
  };
  for (const auto& answer : answers) {
    if (answer) p.fake_http.answers.push_back(*answer);
    w->ui.对时->click();
  }
  EXPECT_EQ(p.log.Whats("http GET").size(), answers.size());
  EXPECT_TRUE(p.log.Whats("set-clock").empty());
  EXPECT_TRUE(p.log.Whats("message").empty());
}

}  // namespace
}  // namespace vexo
