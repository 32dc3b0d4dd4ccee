// Client calls on the virtual loop with the whole window: reply, list, log, counter, the
// call-interval gate and the announcements, their timing and their nesting.
#include <malloc.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "callserver/call_handling.h"
#include "callserver/call_server.h"
#include "common/gbk.h"
#include "common/widget_text.h"
#include "support/window_fixture.h"
#include "window/main_window.h"

namespace vexo {
namespace {

using Row = std::vector<std::string>;
using Lines = std::vector<std::string>;

const char* const kClient1 = "192.168.1.10:50001";
const char* const kClient2 = "192.168.1.20:50002";

// A message of three lines (line 2 empty), from UTF-8 source texts.
std::string Call(const char* seat, const char* request) {
  return Gbk(seat) + "\r\n\r\n" + Gbk(request);
}

class CallTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    w->PortSettingText = "8000";
    StartCallServer(*w);
    SetText(w->ui.前置播音, "lead.wav");
    SetText(w->ui.首句播放, "first.wav");
    SetText(w->ui.尾句播放服务员, "waiter.wav");
    SetText(w->ui.尾句播放网管, "admin.wav");
    SetText(w->ui.客户呼叫购买饮料食品, "buy.wav");
    p.fake_player.lengths = {
        {"lead.wav", 1}, {"first.wav", 2}, {"waiter.wav", 3}, {"admin.wav", 3}, {"buy.wav", 3}};
    p.log.Clear();
    p.fake_server.sent.clear();
    FlushLog(*w);  // what start-up logged, before the box is emptied
    w->ui.状态编辑框->clear();
  }

  void ConnectAt(double t, TcpServer::ClientId id, std::string address) {
    loop.At(t, [this, id, address] { p.fake_server.ClientConnects(id, address); });
  }
  void SendAt(double t, TcpServer::ClientId id, std::string bytes) {
    loop.At(t, [this, id, bytes] { p.fake_server.ClientSends(id, bytes); });
  }

  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    QTreeWidget* list = w->ui.用户列表框;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      Row row;
      for (int c = 0; c < 4; ++c) row.push_back(ToGbk(list->topLevelItem(i)->text(c)));
      rows.push_back(row);
    }
    return rows;
  }

  // "t what" of the replies, chords and opened clips (GBK), as the fakes noted them.
  Lines Steps() const {
    Lines out;
    for (const auto& line : p.log.Timeline()) {
      const std::string what = line.substr(line.find(' ') + 1);
      if (what.rfind("send", 0) == 0 || what.rfind("drop", 0) == 0 || what == "chord" ||
          what.rfind("open", 0) == 0) {
        out.push_back(line);
      }
    }
    return out;
  }

  // The zone letters spoken, in alphabetical order: tells which calls were announced (a nested
  // call speaks its letter before the outer one).
  std::string LettersSpoken() const {
    std::string letters;
    const std::string prefix = "open " + Gbk("sound/真人语音/");
    for (const auto& what : p.log.Whats(prefix)) {
      const std::string name = what.substr(prefix.size());
      if (name.size() == 5 && name[0] >= 'A' && name[0] <= 'Z') letters += name[0];
    }
    std::sort(letters.begin(), letters.end());
    return letters;
  }
};

Lines Gbks(std::initializer_list<const char*> utf8) {
  Lines out;
  for (const char* s : utf8) out.push_back(Gbk(s));
  return out;
}

TEST_F(CallTest, FirstWaiterCallIsAnsweredListedAndAnnouncedInOrder) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "服务员"));
  loop.RunUntil(20);
  EXPECT_EQ(Steps(), Gbks({
                         "1.0 send 1 :服务器已经响应!",
                         "1.0 chord",
                         "1.4 open lead.wav",
                         "2.4 open first.wav",
                         "5.0 open sound/真人语音/A.wav",
                         "5.6 open sound/真人语音/0.wav",
                         "6.2 open sound/真人语音/5.wav",
                         "6.8 open sound/真人语音/0.wav",
                         "7.4 open waiter.wav",
                         "10.4 chord",
                     }));
  ASSERT_EQ(p.fake_server.sent[1].size(), 1u);
  EXPECT_EQ(p.fake_server.sent[1][0].size(), 16u);  // no zero byte after the text
  EXPECT_EQ(Rows(),
            (std::vector<Row>{{"A050", "192.168.1.10", Gbk("服务员"), "2026-12-15 10:00:01"}}));
  EXPECT_EQ(LogText(), Gbk("2026-12-15 10:00:01:客户机发来消息(192.168.1.10)\n"));
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： 1"));
  EXPECT_EQ(Text(w->ui.编辑框1), "A050");
}

TEST_F(CallTest, ThreeCharacterSeatHasNoExtraPause) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("B12", "服务员"));
  loop.RunUntil(20);
  EXPECT_EQ(Steps(), Gbks({
                         "1.0 send 1 :服务器已经响应!",
                         "1.0 chord",
                         "1.0 open lead.wav",
                         "2.0 open first.wav",
                         "4.6 open sound/真人语音/B.wav",
                         "5.2 open sound/真人语音/1.wav",
                         "5.8 open sound/真人语音/2.wav",
                         "6.4 open waiter.wav",
                         "9.4 chord",
                     }));
}

TEST_F(CallTest, EachKeywordIsAnnouncedInTurnInTheFixedOrder) {
  // Whatever the order in the text, 服务员 comes before 网管 before 买东西.
  const std::pair<const char*, Lines> cases[] = {
      {"买东西和网管", {"open admin.wav", "open buy.wav"}},
      {"服务员网管买东西", {"open waiter.wav", "open admin.wav", "open buy.wav"}},
      {"请来一下", {}},
  };
  std::size_t replies = 0;
  for (const auto& [request, expected] : cases) {
    SCOPED_TRACE(request);
    p.log.Clear();
    const double t0 = loop.NowSeconds() + 100;
    ConnectAt(t0, 1, kClient1);
    SendAt(t0 + 1, 1, Call("A050", request));
    loop.RunUntil(t0 + 90);
    Lines closing;
    for (const auto& what : p.log.Whats("open ")) {
      if (what == "open waiter.wav" || what == "open admin.wav" || what == "open buy.wav") {
        closing.push_back(what);
      }
    }
    EXPECT_EQ(closing, expected);
    // Each announcement has its own pair of chords.
    EXPECT_EQ(p.log.Count("chord"), 2 * expected.size());
    EXPECT_EQ(p.fake_server.sent[1].size(), ++replies);
  }
}

TEST_F(CallTest, NetworkAdminAndPurchaseAreTwoCompleteAnnouncements) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "网管买东西"));
  loop.RunUntil(40);
  EXPECT_EQ(Steps(), Gbks({
                         "1.0 send 1 :服务器已经响应!",
                         "1.0 chord",
                         "1.0 open lead.wav",
                         "2.0 open first.wav",
                         "4.6 open sound/真人语音/A.wav",
                         "5.2 open sound/真人语音/0.wav",
                         "5.8 open sound/真人语音/5.wav",
                         "6.4 open sound/真人语音/0.wav",
                         "7.0 open admin.wav",
                         "10.0 chord",
                         "10.0 chord",
                         "10.0 open lead.wav",
                         "11.0 open first.wav",
                         "13.6 open sound/真人语音/A.wav",
                         "14.2 open sound/真人语音/0.wav",
                         "14.8 open sound/真人语音/5.wav",
                         "15.4 open sound/真人语音/0.wav",
                         "16.0 open buy.wav",
                         "19.0 chord",
                     }));
}

// Calls from one client at the given times, seat codes A050, B050, C050...; which ones speak.
struct GateCase {
  const char* interval;
  std::vector<double> times;
  const char* spoken;
};

TEST_F(CallTest, GateComparesEachCallWithTheRowBeforeIt) {
  const GateCase cases[] = {
      {"20", {0, 10, 20, 45}, "AD"},  // 10 and 20 s after the row before: not spoken
      {"20", {0, 20}, "A"},           // exactly the interval does not pass
      {"20", {0, 20.9}, "A"},         // the same second as 20
      {"20", {0, 21}, "AB"},         {"0", {0, 0.5}, "A"},  // same time text
      {"0", {0, 1.0}, "AB"},                                // one second apart
      {"-5", {0, 0.5, 1.0}, "ABC"},                         // no lower bound: every call passes
      {"", {0, 0.5, 1.0}, "AC"},                            // no number: 0
      {"abc", {0, 0.5}, "A"},        {" 2", {0, 2, 5}, "AC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("interval ") + c.interval);
    // A fresh window: the gate always looks at the list of the current run.
    TearDown();
    p.log.Clear();
    SetUp();
    SetText(w->ui.呼叫相隔时间编辑框, c.interval);
    const double t0 = loop.NowSeconds() + 10;
    ConnectAt(t0 - 1, 1, kClient1);
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      const std::string seat = std::string(1, static_cast<char>('A' + i)) + "050";
      SendAt(t0 + c.times[i], 1, Call(seat.c_str(), "网管"));
    }
    loop.RunUntil(t0 + 200);
    EXPECT_EQ(LettersSpoken(), c.spoken);
    EXPECT_EQ(Rows().size(), c.times.size());
    EXPECT_EQ(p.fake_server.sent[1].size(), c.times.size());
  }
}

TEST_F(CallTest, ClockSetBackStopsTheNextCallForAnyIntervalOfZeroOrMore) {
  const std::pair<const char*, const char*> cases[] = {{"0", "A"}, {"30", "A"}, {"-100", "AB"}};
  for (const auto& [interval, spoken] : cases) {
    SCOPED_TRACE(interval);
    TearDown();
    p.log.Clear();
    SetUp();
    SetText(w->ui.呼叫相隔时间编辑框, interval);
    const double t0 = loop.NowSeconds() + 10;
    ConnectAt(t0 - 1, 1, kClient1);
    SendAt(t0, 1, Call("A050", "网管"));
    loop.At(t0 + 30, [&] { loop.SetNow(loop.Now().addSecs(-60)); });
    SendAt(t0 + 31, 1, Call("B050", "网管"));
    loop.RunUntil(t0 + 100);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LT(rows[1][3], rows[0][3]);  // the second call's time text is earlier
    EXPECT_EQ(LettersSpoken(), spoken);
  }
}

TEST_F(CallTest, SeatCodeOfAnotherLengthIsListedButNotSpoken) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050 ", "服务员"));
  SendAt(2.0, 1, Call("A0501", "网管"));
  loop.RunUntil(30);
  EXPECT_EQ(p.log.Count("chord"), 0u);
  EXPECT_TRUE(p.log.Whats("open").empty());
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0][0], "A050 ");
  EXPECT_EQ(p.fake_server.sent[1].size(), 2u);
  EXPECT_EQ(Text(w->ui.编辑框1), "A0501");  // it passed the gate
}

TEST_F(CallTest, LinesAfterTheThirdAreIgnored) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "网管") + "\r\n");
  SendAt(30.0, 1, Gbk("B050\r\nanything\r\n网管\r\n服务员\r\n买东西"));
  loop.RunUntil(60);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], Gbk("网管"));
  EXPECT_EQ(rows[1][0], "B050");
  EXPECT_EQ(rows[1][2], Gbk("网管"));
  EXPECT_EQ(p.log.Whats("open admin.wav").size(), 2u);
  EXPECT_TRUE(p.log.Whats("open waiter.wav").empty());
  EXPECT_TRUE(p.log.Whats("open buy.wav").empty());
}

TEST_F(CallTest, ShortDeliveriesAreAnsweredListedLoggedAndCountedButNotSpoken) {
  struct Case {
    std::string delivery;
    Row cells;  // seat code, IP, request (the time is checked apart)
  };
  const Case cases[] = {
      {"", {"", "192.168.1.10", ""}},
      {"x", {"x", "192.168.1.10", ""}},
      {"A050", {"A050", "192.168.1.10", ""}},
      {Gbk("A050\r\n服务员"), {"A050", "192.168.1.10", ""}},
      // A line feed alone ends no line.
      {Gbk("A050\n\n服务员"), {Gbk("A050\n\n服务员"), "192.168.1.10", ""}},
      {"\r\n\r\n", {"", "192.168.1.10", ""}},
  };
  SetText(w->ui.呼叫相隔时间编辑框, "-1");
  ConnectAt(0.5, 1, kClient1);
  double t = 1;
  for (const auto& c : cases) SendAt(t++, 1, c.delivery);
  loop.RunUntil(t + 10);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Row(rows[i].begin(), rows[i].begin() + 3), cases[i].cells);
    EXPECT_EQ(rows[i][3], "2026-12-15 10:00:0" + std::to_string(i + 1));
  }
  EXPECT_EQ(p.fake_server.sent[1].size(), std::size(cases));
  EXPECT_EQ(p.log.Count("chord"), 0u);
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： 6"));
  const std::string log = LogText();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6);
  EXPECT_EQ(Text(w->ui.编辑框1), "");  // the last one passed the gate with an empty seat code
}

TEST_F(CallTest, ZeroBytesStayInTheTexts) {
  ConnectAt(0.5, 1, kClient1);
  const std::string seat(
      "A\0"
      "05",
      4);
  SendAt(1.0, 1, seat + "\r\n\r\n" + Gbk("服务员") + std::string("\0x", 2));
  loop.RunUntil(30);
  QTreeWidgetItem* row = w->ui.用户列表框->topLevelItem(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(0), QString("A") + QChar(0) + QString("05"));
  EXPECT_EQ(ToGbk(row->text(2)), Gbk("服务员") + std::string("\0x", 2));
  // Four bytes: a four-character announcement with the waiter's pause.
  EXPECT_EQ(p.log.Timeline("chord"), (Lines{"1.0 chord", "9.8 chord"}));
  EXPECT_EQ(LettersSpoken(), "A");
}

// Seats stay connected: a call is listed and logged with its sender's IP, whichever seat
// connected last, and answered to the sender alone.
TEST_F(CallTest, RowAndLogLineShowTheSendersAddressAndTheReplyGoesToTheSender) {
  ConnectAt(0.5, 1, kClient1);
  ConnectAt(0.6, 2, kClient2);
  SendAt(1.0, 1, Call("A050", "你好"));
  SendAt(2.0, 2, Call("B12", "你好"));
  SendAt(3.0, 1, Call("A050", "再见"));
  loop.RunUntil(5);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ((Lines{rows[0][1], rows[1][1], rows[2][1]}),
            (Lines{"192.168.1.10", "192.168.1.20", "192.168.1.10"}));
  EXPECT_EQ(LogText(), Gbk("2026-12-15 10:00:01:客户机发来消息(192.168.1.10)\n"
                           "2026-12-15 10:00:02:客户机发来消息(192.168.1.20)\n"
                           "2026-12-15 10:00:03:客户机发来消息(192.168.1.10)\n"));
  EXPECT_EQ(p.fake_server.sent[1].size(), 2u);
  EXPECT_EQ(p.fake_server.sent[2].size(), 1u);
}

TEST_F(CallTest, CallDuringACallIsHandledInsideItsWait) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "服务员"));
  ConnectAt(3.0, 2, kClient2);  // during the outer call: its row keeps client 1's IP
  SendAt(5.2, 2, Call("B12", "网管"));
  loop.RunUntil(40);
  EXPECT_EQ(Steps(), Gbks({
                         "1.0 send 1 :服务器已经响应!",
                         "1.0 chord",
                         "1.4 open lead.wav",
                         "2.4 open first.wav",
                         "5.0 open sound/真人语音/A.wav",
                         // the nested call: answered, listed and announced at once
                         "5.2 send 2 :服务器已经响应!",
                         "5.2 chord",
                         "5.2 open lead.wav",
                         "6.2 open first.wav",
                         "8.8 open sound/真人语音/B.wav",
                         "9.4 open sound/真人语音/1.wav",
                         "10.0 open sound/真人语音/2.wav",
                         "10.6 open admin.wav",
                         "13.6 chord",
                         // the outer call goes on with its next step, its own seat code
                         "13.6 open sound/真人语音/0.wav",
                         "14.2 open sound/真人语音/5.wav",
                         "14.8 open sound/真人语音/0.wav",
                         "15.4 open waiter.wav",
                         "18.4 chord",
                     }));
  EXPECT_EQ(Rows(), (std::vector<Row>{
                        {"A050", "192.168.1.10", Gbk("服务员"), "2026-12-15 10:00:01"},
                        {"B12", "192.168.1.20", Gbk("网管"), "2026-12-15 10:00:05"},
                    }));
  EXPECT_EQ(Text(w->ui.编辑框1), "B12");
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： 2"));
}

// The log lines of a burst of calls enter the box together, in the order of the calls, before
// any later window event; also while an announcement waits.
TEST_F(CallTest, LogLinesOfABurstAreInTheBoxInOrderBeforeTheNextEvent) {
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "服务员"));
  ConnectAt(2.0, 2, kClient2);
  for (const char* request : {"one", "two", "three"}) SendAt(2.0, 2, Call("B12", request));
  std::string box_at_2_5;
  loop.At(2.5, [&] { box_at_2_5 = ToGbk(w->ui.状态编辑框->toPlainText()); });
  loop.RunUntil(40);
  const std::string call1 = "2026-12-15 10:00:01" + Gbk(":客户机发来消息(192.168.1.10)");
  const std::string call2 = "2026-12-15 10:00:02" + Gbk(":客户机发来消息(192.168.1.20)");
  const std::string expected = call1 + "\n" + call2 + "\n" + call2 + "\n" + call2 + "\n";
  EXPECT_EQ(box_at_2_5, expected);
  EXPECT_EQ(ToGbk(w->ui.状态编辑框->toPlainText()), expected);
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： 4"));

  // On screen each call has a line of its own, and what a user copies reads as lines.
  QPlainTextEdit* box = w->ui.状态编辑框;
  int screen_lines = 0;
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    box->document()->documentLayout()->blockBoundingRect(block);  // lays the block out
    if (!block.text().isEmpty()) screen_lines += block.layout()->lineCount();
  }
  EXPECT_EQ(screen_lines, 4);
  box->selectAll();
  box->copy();
  EXPECT_EQ(ToGbk(QGuiApplication::clipboard()->text()), expected);

  // A triple click selects the one line under the pointer, with its line break.
  const auto triple_click_copies = [box](int position) {
    QTextCursor c(box->document());
    c.setPosition(position);
    const QPointF at = box->cursorRect(c).center();
    const auto send = [&](QEvent::Type type) {
      QMouseEvent e(type, at, box->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
      QCoreApplication::sendEvent(box->viewport(), &e);
    };
    for (const auto type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
          QEvent::MouseButtonRelease, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      send(type);
    }
    box->copy();
    return ToGbk(QGuiApplication::clipboard()->text());
  };
  const int line = static_cast<int>(FromGbk(call1).size()) + 1;  // characters of a line
  EXPECT_EQ(triple_click_copies(5), call1 + "\n");               // a pass of its own
  EXPECT_EQ(triple_click_copies(line + 5), call2 + "\n");        // first of a burst
  EXPECT_EQ(triple_click_copies(2 * line), call2 + "\n");        // start of the middle one
  EXPECT_EQ(triple_click_copies(3 * line + 2), call2 + "\n");    // last of the burst
  EXPECT_EQ(triple_click_copies(3 * line - 1), call2 + "\n");    // end of the middle one
}

// A window that goes while its last lines wait for the box leaves nothing behind that runs.
TEST_F(CallTest, WindowClosedWithLinesStillToEnterTheBox) {
  ConnectAt(0.5, 1, kClient1);
  loop.At(1.0, [this] {
    p.fake_server.ClientSends(1, Call("A050", "hello"));
    ASSERT_FALSE(w->log_pending.isEmpty());
    delete w.data();
  });
  loop.RunUntil(5);
  EXPECT_TRUE(w.isNull());
}

// With no interval, a client that calls every second nests one more announcement each time.
// Up to 64 nested calls are spoken; a deeper one is answered, listed, logged and counted but
// not spoken, and once they have unwound a call is spoken again.
TEST_F(CallTest, AboveSixtyFourNestedCallsACallIsNotSpoken) {
  SetText(w->ui.呼叫相隔时间编辑框, "0");
  ConnectAt(0.5, 1, kClient1);
  const int calls = 70;
  for (int k = 0; k < calls; ++k) SendAt(1.0 + k, 1, Call("A050", "服务员"));
  loop.RunUntil(5000);
  ASSERT_EQ(loop.Pending(), 0u) << "still announcing";
  // Which calls began their announcement: a chord in the same moment as their reply.
  std::string spoken;
  const auto& entries = p.log.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].what.rfind("send", 0) != 0) continue;
    spoken += i + 1 < entries.size() && entries[i + 1].what == "chord" &&
                      entries[i + 1].us == entries[i].us
                  ? 'S'
                  : '-';
  }
  EXPECT_EQ(spoken, std::string(64, 'S') + std::string(calls - 64, '-'));
  EXPECT_EQ(p.log.Count("chord"), 2u * 64);  // each spoken call also ends with its chord
  EXPECT_EQ(Rows().size(), static_cast<std::size_t>(calls));
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： ") + std::to_string(calls));
  std::size_t log_lines = 0;
  for (const char c : LogText()) log_lines += c == '\n';
  EXPECT_EQ(log_lines, static_cast<std::size_t>(calls));

  p.log.Clear();
  SendAt(5001, 1, Call("A050", "服务员"));
  loop.RunUntil(5100);
  EXPECT_EQ(p.log.Count("chord"), 2u);
}

TEST_F(CallTest, LaterAnnouncementOfACallSpeaksItsOwnSeatAfterANestedCall) {
  // With the hundreds and tens words on, A050 is "A 5 十". A three-character call nested in the
  // first announcement writes B12 into 编辑框1; the outer call's second announcement must still
  // speak A050 (read as four characters, B12 would be "B 1 百 2 十").
  w->ui.百拾位选择框->setChecked(true);
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "网管买东西"));
  ConnectAt(3.0, 2, kClient2);
  SendAt(5.0, 2, Call("B12", "服务员"));
  loop.RunUntil(60);
  EXPECT_EQ(Steps(), Gbks({
                         "1.0 send 1 :服务器已经响应!",
                         "1.0 chord",
                         "1.0 open lead.wav",
                         "2.0 open first.wav",
                         "4.6 open sound/真人语音/A.wav",
                         // the nested call, with its three-character speech
                         "5.0 send 2 :服务器已经响应!",
                         "5.0 chord",
                         "5.0 open lead.wav",
                         "6.0 open first.wav",
                         "8.6 open sound/真人语音/B.wav",
                         "9.2 open sound/真人语音/1.wav",
                         "9.8 open sound/真人语音/十.wav",
                         "10.4 open sound/真人语音/2.wav",
                         "11.0 open waiter.wav",
                         "14.0 chord",
                         // the rest of the outer call's 网管 announcement
                         "14.0 open sound/真人语音/5.wav",
                         "14.6 open sound/真人语音/十.wav",
                         "15.2 open admin.wav",
                         "18.2 chord",
                         // its 买东西 announcement: A050 again
                         "18.2 chord",
                         "18.2 open lead.wav",
                         "19.2 open first.wav",
                         "21.8 open sound/真人语音/A.wav",
                         "22.4 open sound/真人语音/5.wav",
                         "23.0 open sound/真人语音/十.wav",
                         "23.6 open buy.wav",
                         "26.6 chord",
                     }));
  EXPECT_EQ(Text(w->ui.编辑框1), "A050");
}

TEST_F(CallTest, SecondMessageOfTheSameClientDuringItsAnnouncementIsGated) {
  SetText(w->ui.呼叫相隔时间编辑框, "5");
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "网管"));
  SendAt(3.0, 1, Call("B050", "网管"));  // 2 s after: answered and listed, not spoken
  SendAt(9.0, 1, Call("C050", "网管"));  // 6 s after the row before it: spoken, nested
  loop.RunUntil(40);
  EXPECT_EQ(p.log.Timeline("send"),
            Gbks({"1.0 send 1 :服务器已经响应!", "3.0 send 1 :服务器已经响应!",
                  "9.0 send 1 :服务器已经响应!"}));
  EXPECT_EQ(LettersSpoken(), "AC");
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(CallTest, ClientThatLeavesDuringItsAnnouncementDoesNoHarm) {
  ConnectAt(0.5, 1, kClient1);
  ConnectAt(0.6, 2, kClient2);
  SendAt(1.0, 1, Call("A050", "服务员"));
  loop.At(2.0, [&] { p.fake_server.ClientCloses(1); });
  SendAt(3.0, 2, "hello");
  SendAt(4.0, 1, "gone");  // from a closed connection: nothing arrives
  loop.At(4.5, [&] { OnServerDataArrived(*w, 1, kClient1, "late"); });  // a reply to a gone client
  loop.RunUntil(30);
  EXPECT_EQ(p.log.Timeline("drop"), Lines{"4.5 drop 1"});
  EXPECT_EQ(p.log.Timeline("send 2"), Gbks({"3.0 send 2 :服务器已经响应!"}));
  EXPECT_EQ(p.log.Timeline("chord"), (Lines{"1.0 chord", "10.4 chord"}));
  EXPECT_EQ(Rows().size(), 3u);
}

// A long text as listed: its start, at most 3 bytes short of the kibibyte, then "…" read as
// "…" by both readers; the start reads as it does in the whole text, so that no byte kept can
// have paired with the mark.
void ExpectStartAndMark(const std::string& text, const std::string& shown) {
  const std::string mark = Gbk("…");
  ASSERT_GE(shown.size(), mark.size());
  ASSERT_EQ(shown.substr(shown.size() - mark.size()), mark);
  const std::string kept = shown.substr(0, shown.size() - mark.size());
  EXPECT_GE(kept.size(), kShownTextBytes - 3);
  EXPECT_LE(kept.size(), kShownTextBytes);
  EXPECT_EQ(text.substr(0, kept.size()), kept);
  EXPECT_EQ(FromGbk(shown), FromGbk(kept) + QString::fromUtf8("…"));
  EXPECT_EQ(GbkToUtf8(shown), GbkToUtf8(kept) + "…");
  EXPECT_TRUE(FromGbk(text).startsWith(FromGbk(kept)));
}

// The list keeps the first 1,024 bytes of a long text, cut between two characters and marked
// with "…"; a text of 1,024 bytes or fewer stays whole.
TEST(ShownTextTest, KeepsTheFirstKibibyteCutBetweenCharacters) {
  const std::string a1022(1022, 'a');
  const std::string a1023(1023, 'a');
  const std::string mark = Gbk("…");
  std::string chars512;  // 1,024 bytes of two-byte codes
  for (int i = 0; i < 512; ++i) chars512 += Gbk("你");
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"A050", "A050"},
      {Gbk("服务员"), Gbk("服务员")},
      {std::string(1024, 'a'), std::string(1024, 'a')},
      {std::string(1025, 'a'), std::string(1024, 'a') + mark},
      {std::string(65536, 'a'), std::string(1024, 'a') + mark},
      // A two-byte code across the boundary goes whole; one that ends on it stays.
      {a1023 + Gbk("你好"), a1023 + mark},
      {a1022 + Gbk("你好"), a1022 + Gbk("你") + mark},
      {chars512, chars512},
      {chars512 + "x", chars512 + mark},
      {"x" + chars512, "x" + chars512.substr(0, 1022) + mark},
      // A trail byte in the ASCII range (丂 is 0x81 0x40) is no character of its own.
      {a1023 + "\x81\x40z", a1023 + mark},
      {a1022 + "\x81\x40z", a1022 + "\x81\x40" + mark},
      // A four-byte code (ö) goes whole too.
      {a1022 + "\x81\x30\x8b\x32", a1022 + mark},
      {std::string(1020, 'a') + "\x81\x30\x8b\x32" + "z",
       std::string(1020, 'a') + "\x81\x30\x8b\x32" + mark},
      // A lead byte that starts no code is not kept before the mark, which it would join.
      {a1023 + "\x81 z", a1023 + mark},
      {a1023 + "\x81z", a1023 + mark},  // 0x81 0x7A is a code
      // Before a byte that is no trail it stays, as that byte does: neither joins the mark.
      {a1022 + "\x81\xFF" + "z", a1022 + "\x81\xFF" + mark},
      {a1022 + "\xFE\xFF" + "z", a1022 + "\xFE\xFF" + mark},
      {a1023 + "\xFF" + "z", a1023 + "\xFF" + mark},
      {a1023 + "\x80" + "z", a1023 + "\x80" + mark},  // the euro sign
      // A four-byte sequence cut short keeps its digit, which the mark cannot finish; a lead
      // byte after it goes.
      {a1022 + "\x81\x30" + " z", a1022 + "\x81\x30" + mark},
      {std::string(1021, 'a') + "\x81\x30\x82" + " z", std::string(1021, 'a') + "\x81\x30" + mark},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(ShownText(text), shown);
    if (shown != text) ExpectStartAndMark(text, shown);
    // What the list shows converts back to the same bytes: nothing is cut inside a code (where
    // it shows bytes that are no text, they cannot come back).
    if (!FromGbk(shown).contains(QChar::ReplacementCharacter)) {
      EXPECT_EQ(ToGbk(FromGbk(shown)), shown);
    }
  }
}

// Whatever bytes lie at the limit (lead bytes alone or before a byte that is no trail,
// four-byte sequences cut short, codes across it), the mark joins none of them.
TEST(ShownTextTest, NoByteKeptJoinsTheMark) {
  const unsigned char kInteresting[] = {0x20, 0x30, 0x39, 0x40, 0x7F, 0x80,
                                        0x81, 0xA1, 0xAD, 0xFE, 0xFF, 'a'};
  std::srand(5);
  for (int n = 0; n < 20000; ++n) {
    std::string text(kShownTextBytes - 8, 'a');
    while (text.size() < kShownTextBytes + 8) {
      text += static_cast<char>(std::rand() % 3 != 0
                                    ? kInteresting[std::rand() % std::size(kInteresting)]
                                    : std::rand() % 256);
    }
    SCOPED_TRACE(
        QByteArray::fromStdString(text.substr(kShownTextBytes - 8)).toHex(' ').toStdString());
    ExpectStartAndMark(text, ShownText(text));
    if (HasFailure()) return;
  }
}

// A long seat code or request is listed cut, while the reply, the gate, 编辑框1 and the
// announcement see the whole text.
TEST_F(CallTest, LongTextsAreListedCutAndHandledWhole) {
  const std::string long_request = std::string(1100, 'x') + Gbk("网管");
  const std::string long_seat = std::string(2000, 'S');
  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Gbk("A050\r\n\r\n") + long_request);
  SendAt(30.0, 1, long_seat + "\r\n\r\n" + Gbk("服务员"));
  loop.RunUntil(60);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], std::string(1024, 'x') + Gbk("…"));
  EXPECT_EQ(rows[1][0], std::string(1024, 'S') + Gbk("…"));
  // 网管 lies beyond the kept kibibyte: announced all the same.
  EXPECT_EQ(p.log.Whats("open admin.wav").size(), 1u);
  EXPECT_EQ(LettersSpoken(), "A");
  EXPECT_EQ(Text(w->ui.编辑框1), long_seat);  // passed the gate, not spoken (2,000 bytes)
  EXPECT_EQ(p.fake_server.sent[1].size(), 2u);
  EXPECT_EQ(LogText(), Gbk("2026-12-15 10:00:01:客户机发来消息(192.168.1.10)\n"
                           "2026-12-15 10:00:30:客户机发来消息(192.168.1.10)\n"));
}

// The list and the log keep their most recent 50,000 calls and lines; the counter goes on
// counting every call, and the gate still compares each call with the row just before it.
TEST_F(CallTest, ListAndLogKeepTheMostRecentFiftyThousand) {
  SetText(w->ui.呼叫相隔时间编辑框, "20");
  // 1,000 calls, each in a window event of its own (a paragraph of the log each), then 50,000
  // from another client in bursts of 1,000 (a paragraph each).
  const int first_calls = 1000;
  ConnectAt(1.0, 1, kClient1);
  for (int i = 1; i <= first_calls; ++i) {
    SendAt(1.0 + i * 0.0001, 1, "P" + std::to_string(i));
  }
  ConnectAt(1.5, 2, kClient2);
  for (int burst = 0; burst < kKeptRows / 1000; ++burst) {
    loop.At(2.0 + burst * 0.001, [this, burst] {
      for (int i = 1; i <= 1000; ++i) {
        p.fake_server.ClientSends(2, "Q" + std::to_string(burst * 1000 + i));
      }
    });
  }
  // Past the gate only when more than 20 s after the row before: A and C.
  SendAt(32.0, 2, Call("A050", "网管"));
  SendAt(50.0, 2, Call("B050", "网管"));
  SendAt(75.0, 2, Call("C050", "网管"));
  loop.RunUntil(120);

  const int calls = first_calls + kKeptRows + 3;
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： ") + std::to_string(calls));
  EXPECT_EQ(LettersSpoken(), "AC");
  EXPECT_EQ(p.fake_server.sent[2].size(), static_cast<std::size_t>(kKeptRows + 3));
  QTreeWidget* list = w->ui.用户列表框;
  ASSERT_EQ(list->topLevelItemCount(), kKeptRows);
  EXPECT_EQ(ToGbk(list->topLevelItem(0)->text(0)), "Q4");
  EXPECT_EQ(ToGbk(list->topLevelItem(kKeptRows - 4)->text(0)), "Q50000");
  EXPECT_EQ(ToGbk(list->topLevelItem(kKeptRows - 1)->text(0)), "C050");

  // Lines, not paragraphs: the first client's lines have gone, and the first three lines of
  // the paragraph where the kept ones begin.
  const std::string log = LogText();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), kKeptLogLines);
  const std::string line2 = Gbk(":客户机发来消息(192.168.1.20)\n");
  EXPECT_EQ(log.find("192.168.1.10"), std::string::npos);
  EXPECT_EQ(log.substr(0, 19 + line2.size()), "2026-12-15 10:00:02" + line2);
  EXPECT_EQ(log.substr(log.size() - 19 - line2.size()), "2026-12-15 10:01:15" + line2);
}

// Takes from glibc's heap the free chunks that earlier work of this process left, 64 KiB at a
// time until the heap has to grow for one, so that no larger block can be carved from them:
// where such a block goes is then up to glibc's threshold for a mapping alone. The caller frees
// what it gives.
std::vector<void*> TakeTheHeapsFreeChunks() {
  constexpr std::size_t kPiece = 64 << 10;
  std::vector<void*> taken;
  taken.reserve(1 << 16);  // room for 4 GiB, so that the list itself takes nothing on the way
  while (taken.size() < taken.capacity()) {
    const std::size_t free_before = mallinfo2().fordblks;
    taken.push_back(std::malloc(kPiece));
    if (mallinfo2().fordblks >= free_before) break;  // the heap grew for this one
  }
  return taken;
}

// The log box's document keeps MBs in blocks that grow by doubling. Each such block has a
// mapping of its own, which grows in place, also after the process has freed a larger one:
// glibc would otherwise raise its threshold for a mapping to that size, and a block below it
// would be copied into fresh memory as it grows, page by page, while no call is answered. What
// the box adds to glibc's mapped blocks is then at least its text, two bytes a character.
TEST_F(CallTest, LogBoxKeepsItsLargeBlocksMappedAfterALargerOneIsFreedWithGlibcMalloc) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer has an allocator of its own";
#endif
  const std::vector<void*> taken = TakeTheHeapsFreeChunks();
  // Mapped, as the heap has no room for it, and freed before the box grows: below glibc's
  // largest dynamic threshold, 32 MiB, and above every block of the box.
  constexpr std::size_t kFreed = 24 << 20;
  void* volatile freed = std::malloc(kFreed);
  std::memset(freed, 1, kFreed);
  std::free(freed);
  const std::size_t mapped_before = mallinfo2().hblkhd;
  const std::string event = ":" + std::string(100, 'x');
  for (int pass = 0; pass < kKeptLogLines / 1000; ++pass) {
    for (int i = 0; i < 1000; ++i) AppendLogLine(*w, event);
    FlushLog(*w);
  }
  const std::size_t mapped_after = mallinfo2().hblkhd;
  for (void* piece : taken) std::free(piece);
  const std::size_t text_bytes =
      2 * static_cast<std::size_t>(w->ui.状态编辑框->document()->characterCount());
  ASSERT_GE(text_bytes, std::size_t{8} << 20);  // a box of MBs
  EXPECT_GE(mapped_after - mapped_before, text_bytes) << taken.size() << " pieces taken";
}

TEST_F(CallTest, ListHasItsColumnsAndTheMenuChangesNothing) {
  QTreeWidget* list = w->ui.用户列表框;
  ASSERT_EQ(list->columnCount(), 4);
  const int widths[] = {60, 100, 200, 170};
  const char* headers[] = {"机器号", "IP", "信息", "呼叫时间"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->columnWidth(i), widths[i]);
    EXPECT_EQ(list->headerItem()->text(i), QString::fromUtf8(headers[i]));
  }
  EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);

  ConnectAt(0.5, 1, kClient1);
  SendAt(1.0, 1, Call("A050", "你好"));
  loop.RunUntil(2);
  const auto rows = Rows();
  const std::size_t entries = p.log.entries.size();

  // A right-button click (inside or outside the rows) pops the menu up over the list.
  emit list->customContextMenuRequested(QPoint(10, 10));
  ASSERT_TRUE(w->右键菜单.isVisible());
  QStringList items;
  for (QAction* a : w->右键菜单.actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("回复消息"), QStringLiteral("删除消息")}));
  for (QAction* a : w->右键菜单.actions()) a->trigger();
  w->右键菜单.hide();
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(p.log.entries.size(), entries);  // nothing sent
}

}  // namespace
}  // namespace vexo
