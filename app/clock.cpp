#include "app/clock.h"

#include <QLabel>
#include <QPushButton>
#include <map>
#include <vector>

#include "common/datetime.h"
#include "common/gbk.h"
#include "common/widget_text.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// Every piece between the separators, empty ones included.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string::npos) break;
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

std::string WithoutEvery(std::string text, const std::string& part) {
  for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

// Decimal digits only, one to nine of them.
std::optional<int> Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The month names of HTTP dates, compared byte for byte.
std::string MonthNumber(const std::string& name) {
  static const std::map<std::string, std::string> months = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  const auto it = months.find(name);
  return it == months.end() ? std::string() : it->second;
}

// "year/month/day/hour/minute/second" as a date-time; nothing when a field is empty, not a
// number, or outside the calendar and the clock (so also for the empty month).
std::optional<QDateTime> ReadJoinedDateTime(const std::string& joined) {
  const auto fields = Split(joined, "/");
  if (fields.size() != 6) return std::nullopt;
  int value[6];
  for (int i = 0; i < 6; ++i) {
    const auto n = Number(fields[i]);
    if (!n) return std::nullopt;
    value[i] = *n;
  }
  if (value[0] < 1 || value[0] > 9999 || !QDate::isValid(value[0], value[1], value[2]) ||
      !QTime::isValid(value[3], value[4], value[5])) {
    return std::nullopt;
  }
  return QDateTime(QDate(value[0], value[1], value[2]), QTime(value[3], value[4], value[5]));
}

}  // namespace

void OnClockTimerTick(MainWindow& w) {
  SetText(w.ui.现在时间显示, Gbk("现在时间： ") + DateTimeText(w.platform.loop->Now()));
}

bool FetchWebTime(MainWindow& w) {
  const auto header = w.platform.http->GetDateHeader(w.WebTimeAddress, kWebTimeLimitMs);
  if (!header) return false;
  const auto web_time = ParseHttpDateHeader(*header);
  if (!web_time) return false;
  SetText(w.ui.透明标签2, DateTimeText(*web_time));
  SetText(w.ui.透明标签1, DateTimeText(w.platform.loop->Now()));
  return true;
}

std::optional<QDateTime> ParseHttpDateHeader(const std::string& header) {
  const auto at_comma = Split(header, ", ");
  if (at_comma.size() < 2) return std::nullopt;
  const auto pieces = Split(WithoutEvery(at_comma[1], " GMT"), " ");
  if (pieces.size() < 4) return std::nullopt;
  const std::string& day = pieces[0];
  const std::string month = MonthNumber(pieces[1]);
  const std::string& year = pieces[2];
  const auto clock = Split(pieces[3], ":");
  if (clock.size() < 3) return std::nullopt;
  const auto hour = Number(clock[0]);
  if (!hour) return std::nullopt;
  const std::string joined = year + "/" + month + "/" + day + "/" + std::to_string(*hour) + "/" +
                             clock[1] + "/" + clock[2];
  const auto gmt = ReadJoinedDateTime(joined);
  if (!gmt) return std::nullopt;
  // Eight hours on the calendar and the clock, reckoned without any time zone (a local
  // reckoning would skip or repeat an hour at a daylight-saving change).
  const QDateTime web = QDateTime(gmt->date(), gmt->time(), Qt::UTC).addSecs(8 * 3600);
  return QDateTime(web.date(), web.time());
}

void SyncClockFromWeb(MainWindow& w) {
  if (!FetchWebTime(w)) return;
  const auto web_time = ParseDateTimeText(Text(w.ui.透明标签2));
  if (web_time) w.platform.clock->Set(*web_time);
}

void BindClock(MainWindow& w) {
  MainWindow* win = &w;
  QObject::connect(w.ui.对时, &QPushButton::clicked, win, [win] { SyncClockFromWeb(*win); });
}

}  // namespace vexo
