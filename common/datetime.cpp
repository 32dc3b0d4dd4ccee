/*
 * Writes and reads the fixed "yyyy-MM-dd HH:mm:ss" text. ParseFields checks layout, digits and
 * calendar and clock ranges, and both ParseDateTimeText and SecondsBetween build on it, so they
 * accept and reject the same texts.
 */
#include "common/datetime.h"

#include <cstdio>

namespace vexo {
namespace {

struct Fields {
  int year, month, day, hour, minute, second;
};

// Reads "yyyy-MM-dd HH:mm:ss" by hand: this runs for every call, and going through the time
// zone (as a local QDateTime would) costs a file-system look-up each time.
std::optional<Fields> ParseFields(const std::string& t) {
  // Fixed separator positions also pin the length, so a one-digit month moves a dash off index 7
  // and fails here.
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
      t[16] != ':') {
    return std::nullopt;
  }
  // Only plain digits count: a sign or blank in a field fails it.
  const auto number = [&](std::size_t at, std::size_t digits, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      out = out * 10 + (t[i] - '0');
    }
    return true;
  };
  Fields f{};
  if (!number(0, 4, f.year) || !number(5, 2, f.month) || !number(8, 2, f.day) ||
      !number(11, 2, f.hour) || !number(14, 2, f.minute) || !number(17, 2, f.second)) {
    return std::nullopt;
  }
  // Rejects what digits allow but the calendar does not, such as day 31 of month 4 or hour 24.
  if (!QDate::isValid(f.year, f.month, f.day) || !QTime::isValid(f.hour, f.minute, f.second)) {
    return std::nullopt;
  }
  return f;
}

}  // namespace

std::string DateTimeText(const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                t.hour(), t.minute(), t.second());
  return text;
}

std::optional<QDateTime> ParseDateTimeText(const std::string& text) {
  const auto f = ParseFields(text);
  if (!f) return std::nullopt;
  return QDateTime(QDate(f->year, f->month, f->day), QTime(f->hour, f->minute, f->second));
}

std::optional<int64_t> SecondsBetween(const std::string& from, const std::string& to) {
  const auto a = ParseFields(from);
  const auto b = ParseFields(to);
  if (!a || !b) return std::nullopt;
  // Counting Julian days crosses month and year ends: 23:59:59 to the next day's 00:00:01 gives
  // 86400 + 1 - 86399 = 2.
  const auto seconds = [](const Fields& f) {
    return QDate(f.year, f.month, f.day).toJulianDay() * 86400 + f.hour * 3600 + f.minute * 60 +
           f.second;
  };
  return seconds(*b) - seconds(*a);
}

}  // namespace vexo
