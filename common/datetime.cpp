#include "common/datetime.h"

namespace vexo {
namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

std::string DateTimeText(const QDateTime& local) {
  return local.toString(kFormat).toStdString();
}

std::optional<QDateTime> ParseDateTimeText(const std::string& text) {
  QDateTime parsed = QDateTime::fromString(QString::fromStdString(text), kFormat);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

}  // namespace vexo
