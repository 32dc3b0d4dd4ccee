/*
 * Starts and stops 服务器1 on the port read from the window's port setting text, and reports the
 * outcome in the log box, part 1 of the status bar and the window title. Each shown text is
 * converted to GBK once and kept in a function-local static. OnClientConnected only records the
 * last client's address; the call handler takes the sender's IP from each delivery instead.
 */
#include "callserver/call_server.h"

#include <climits>
#include <cmath>

#include "common/gbk.h"
#include "common/text_number.h"
#include "common/widget_text.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// Status bar and title texts: five ASCII blanks after the server's name, full-width signs.
const std::string& RunningStatus() {
  static const std::string text = Gbk("Orvane.语音主服务器     当前服务器正常运行");
  return text;
}
const std::string& RunningTitle() {
  static const std::string text = Gbk("Orvane.语音主服务器     当前服务器正常运行！");
  return text;
}
const std::string& FailedState() {
  static const std::string text = Gbk("Orvane.语音主服务器     服务器启动失败！");
  return text;
}
const std::string& StoppedState() {
  static const std::string text = Gbk("Orvane.语音主服务器     服务器停止服务！");
  return text;
}

}  // namespace

int PortFromSettingText(const std::string& text) {
  // The value is truncated toward zero, so "8080.9" gives 8080; anything outside the int range
  // becomes -1 rather than an undefined conversion.
  const double value = std::trunc(TextToReal(text));
  if (value < static_cast<double>(INT_MIN) || value > static_cast<double>(INT_MAX)) return -1;
  return static_cast<int>(value);
}

void StartCallServer(MainWindow& w) {
  const bool listening = w.服务器1.Listen(PortFromSettingText(w.PortSettingText));
  if (listening) {
    static const std::string started = Gbk(":Orvane.服务器启动成功！");
    AppendLogLine(w, started);
    SetStatusPart(w, 1, RunningStatus());
    SetTitle(&w, RunningTitle());
  } else {
    // A port of 0, in use or out of range: say so rather than show a running server.
    static const std::string failed = Gbk(":Orvane.服务器启动失败！");
    AppendLogLine(w, failed);
    SetStatusPart(w, 1, FailedState());
    SetTitle(&w, FailedState());
  }
}

void StopCallServer(MainWindow& w) {
  // Listening on port 0 stops the server here; the online-machine count in status part 0 is then
  // reset to 0.
  w.服务器1.Listen(0);
  static const std::string stopped = Gbk(":Orvane.服务器停止服务！");
  AppendLogLine(w, stopped);
  static const std::string no_clients = Gbk("在线机器数量： 0 ");
  SetStatusPart(w, 0, no_clients);
  SetStatusPart(w, 1, StoppedState());
  SetTitle(&w, StoppedState());
}

void OnClientConnected(MainWindow& w, const std::string& address) { w.LastClientAddress = address; }

}  // namespace vexo
