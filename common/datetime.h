#pragma once
// The one date-time text form of the system: call list, log lines, clock display and the
// staff window all write it, and it reads back to the same second.
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>

namespace vexo {

// "yyyy-MM-dd HH:mm:ss", ASCII (so also valid GBK).
std::string DateTimeText(const QDateTime& local);
std::optional<QDateTime> ParseDateTimeText(const std::string& text);
// Seconds from the date-time text `from` to `to`, counted on the calendar and clock as the texts
// show them; nothing when either is not a date-time text.
std::optional<int64_t> SecondsBetween(const std::string& from, const std::string& to);

}  // namespace vexo
