#pragma once
// The running clock of MainWindow, and the web time of the group 服务器对时 on the page
// 服务器增强设置: the "Date" header of a web server's answer, shown beside the PC's own time,
// from which 对时 sets the PC's clock.
#include <QDateTime>
#include <optional>
#include <string>

namespace vexo {

class MainWindow;

// The web time request gives up after this long, for connecting and for the whole request:
// the window thread, and with it every call and announcement, waits in it.
constexpr int kWebTimeLimitMs = 5000;
// The settings file's key (section 服务器) that names the web server, and the address used
// when the key is absent or empty. Plain http: a PC whose clock is far off, which is when 对时
// is needed, fails the certificate check of any https server.
constexpr const char* kWebTimeAddressKey = "对时网址";
constexpr const char* kDefaultWebTimeAddress = "http://www.baidu.com/";

// Tick of 时钟2: 现在时间显示 shows "现在时间： " and the current date-time.
void OnClockTimerTick(MainWindow& w);

// Fetches the web time from WebTimeAddress: 透明标签2 shows it, 透明标签1 the PC's time read
// after the answer. A failed, timed-out or date-less answer, or a date that cannot be read,
// leaves both labels as they were. True when the labels were written.
bool FetchWebTime(MainWindow& w);

// A "Date" header ("Tue, 15 Nov 1994 08:12:31 GMT") as a date-time: its GMT time plus 8
// hours, whatever the PC's time zone. Nothing when a piece is missing or a field is not a
// number of the calendar or clock (a month name other than "Jan" to "Dec" included).
std::optional<QDateTime> ParseHttpDateHeader(const std::string& header);

// Click of 对时: fetches the web time and sets the PC's clock to it. Only a web time fetched by
// this same click counts; when the fetch fails, nothing changes.
void SyncClockFromWeb(MainWindow& w);

// Binds 对时 to SyncClockFromWeb.
void BindClock(MainWindow& w);

}  // namespace vexo
