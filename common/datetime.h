#pragma once
// The one date-time text form of the system: call list, log lines, clock display and the
// staff window all write it, and it reads back to the same second.
#include <QDateTime>
#include <optional>
#include <string>

namespace vexo {

// "yyyy-MM-dd HH:mm:ss", ASCII (so also valid GBK).
std::string DateTimeText(const QDateTime& local);
std::optional<QDateTime> ParseDateTimeText(const std::string& text);

}  // namespace vexo
