// Starting and stopping the call server: the port taken from the setting, the log lines, the
// status bar and the title; the address of the last connected client.
#include "callserver/call_handling.h"
#include "callserver/call_server.h"
#include "common/gbk.h"
#include "common/widget_text.h"
#include "support/window_fixture.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// The running text differs between status bar and title: only the title ends with "！". The failed
// and stopped texts are the same in both places.
const char* const kRunningStatus = "Orvane.语音主服务器     当前服务器正常运行";
const char* const kRunningTitle = "Orvane.语音主服务器     当前服务器正常运行！";
const char* const kFailed = "Orvane.语音主服务器     服务器启动失败！";
const char* const kStopped = "Orvane.语音主服务器     服务器停止服务！";

class CallServerStartTest : public WindowTest {
 protected:
  // Builds one expected log line in GBK: the fixed date, the clock time as given, the event, then
  // a newline. For example, Line("10:00:05", ":x") gives "2026-12-15 10:00:05:x\n".
  std::string Line(const char* time, const char* event) {
    return Gbk("2026-12-15 ") + time + Gbk(event) + "\n";
  }
};

// One row of the port table: the setting text, the number passed to listen, and whether the fake
// server ends up listening on it.
struct PortCase {
  const char* setting;
  int port_asked;  // what reaches the server
  bool listens;
};

TEST_F(CallServerStartTest, PortSettingIsTruncatedAndAFailedStartSaysSo) {
  // The numbers show the setting is cut at the first non-digit, not rounded. "8000.9" gives 8000,
  // "-5.9" gives -5, "1e3" gives 1, and "" or "abc" give 0. 0, 70000 and negatives are asked for
  // but never listened on; "99999999999" reaches the server as -1.
  const PortCase cases[] = {
      {"8000", 8000, true}, {"8000.9", 8000, true}, {" 8001", 8001, true},
      {"1e3", 1, true},     {"", 0, false},         {"abc", 0, false},
      {"0", 0, false},      {"0.9", 0, false},      {"70000", 70000, false},
      {"-5", -5, false},    {"-5.9", -5, false},    {"99999999999", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // Both the recorded calls and the log box are emptied each round, so the checks below see only
    // this start.
    p.log.Clear();
    FlushLog(*w);  // what start-up logged, before the box is emptied
    w->ui.状态编辑框->clear();
    w->PortSettingText = c.setting;
    StartCallServer(*w);
    EXPECT_EQ(p.log.Whats("listen"),
              std::vector<std::string>{"listen " + std::to_string(c.port_asked)});
    // The fake reports port 0 whenever nothing is listening.
    EXPECT_EQ(p.fake_server.Port(), c.listens ? c.port_asked : 0);
    if (c.listens) {
      EXPECT_EQ(LogText(), Line("10:00:00", ":Orvane.服务器启动成功！"));
      EXPECT_EQ(StatusPart(*w, 1), Gbk(kRunningStatus));
      EXPECT_EQ(Title(w), Gbk(kRunningTitle));
    } else {
      EXPECT_EQ(LogText(), Line("10:00:00", ":Orvane.服务器启动失败！"));
      EXPECT_EQ(StatusPart(*w, 1), Gbk(kFailed));
      EXPECT_EQ(Title(w), Gbk(kFailed));
    }
    EXPECT_EQ(StatusPart(*w, 0), "");  // start leaves part 0 alone
  }
}

TEST_F(CallServerStartTest, PortInUseIsAFailedStart) {
  // A valid setting still fails when the fake refuses the port.
  p.fake_server.refused_ports.insert(8000);
  w->PortSettingText = "8000";
  StartCallServer(*w);
  EXPECT_EQ(p.fake_server.Port(), 0);
  EXPECT_EQ(LogText(), Line("10:00:00", ":Orvane.服务器启动失败！"));
  EXPECT_EQ(Title(w), Gbk(kFailed));
  // With no listener, a connect attempt reports false.
  EXPECT_FALSE(p.fake_server.ClientConnects(1, "10.0.0.1:4000"));
}

TEST_F(CallServerStartTest, StopAndStartAppendLinesAndRewriteTheBarAndTitle) {
  w->PortSettingText = "8000";
  StartCallServer(*w);
  // Loop seconds map onto the clock from 10:00:00, and log times drop the fraction. So the send at
  // 1.5 s is logged as 10:00:01.
  loop.At(1.0, [&] { p.fake_server.ClientConnects(1, "192.168.1.10:50001"); });
  loop.At(1.5, [&] { p.fake_server.ClientSends(1, "x"); });
  loop.At(5.0, [&] { StopCallServer(*w); });
  loop.RunUntil(6.0);
  EXPECT_EQ(p.fake_server.Port(), 0);
  EXPECT_EQ(p.fake_server.ClientCount(), 0u);
  // Stopping rewrites part 0 to an online count of 0.
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器数量： 0 "));
  EXPECT_EQ(StatusPart(*w, 1), Gbk(kStopped));
  EXPECT_EQ(Title(w), Gbk(kStopped));

  // A stop while stopped still logs and rewrites; a reload changes only the text.
  loop.At(7.0, [&] { StopCallServer(*w); });
  loop.At(8.0, [&] { w->PortSettingText = "9000"; });
  loop.At(9.0, [&] { StartCallServer(*w); });
  loop.RunUntil(10.0);
  // Each stop asks for port 0, so two stops record two "listen 0" entries. The start at 9 s reads
  // the setting as changed at 8 s.
  EXPECT_EQ(p.log.Whats("listen"),
            (std::vector<std::string>{"listen 8000", "listen 0", "listen 0", "listen 9000"}));
  EXPECT_EQ(p.fake_server.Port(), 9000);
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器数量： 0 "));  // until the next call is listed
  EXPECT_EQ(Title(w), Gbk(kRunningTitle));

  loop.At(11.0, [&] { p.fake_server.ClientConnects(2, "192.168.1.11:50002"); });
  loop.At(12.0, [&] { p.fake_server.ClientSends(2, "y"); });
  loop.RunUntil(13.0);
  // The call count runs on across the stop and start: the call before the stop plus this one gives
  // 2.
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： 2"));
  EXPECT_EQ(LogText(), Line("10:00:00", ":Orvane.服务器启动成功！") +
                           Line("10:00:01", ":客户机发来消息(192.168.1.10)") +
                           Line("10:00:05", ":Orvane.服务器停止服务！") +
                           Line("10:00:07", ":Orvane.服务器停止服务！") +
                           Line("10:00:09", ":Orvane.服务器启动成功！") +
                           Line("10:00:12", ":客户机发来消息(192.168.1.11)"));
}

TEST_F(CallServerStartTest, ConnectKeepsOnlyTheAddressOfTheLatestClient) {
  w->PortSettingText = "8000";
  StartCallServer(*w);
  // These snapshots let the checks below show that connecting alone records and logs nothing.
  const std::size_t log_entries = p.log.entries.size();
  const std::string log_text = LogText();
  p.fake_server.ClientConnects(1, "192.168.1.10:50001");
  EXPECT_EQ(w->LastClientAddress, "192.168.1.10:50001");
  p.fake_server.ClientConnects(2, "192.168.1.20:50002");
  EXPECT_EQ(w->LastClientAddress, "192.168.1.20:50002");
  // No reply, no log line, no status text.
  EXPECT_EQ(p.log.entries.size(), log_entries);
  EXPECT_EQ(LogText(), log_text);
  EXPECT_EQ(StatusPart(*w, 0), "");
  StopCallServer(*w);
  // Stopping does not clear the last client's address.
  EXPECT_EQ(w->LastClientAddress, "192.168.1.20:50002");
}

}  // namespace
}  // namespace vexo
