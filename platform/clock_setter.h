#pragma once
#include <QDateTime>

namespace vexo {

// Sets the system clock. Nobody hears how it went: a refusal (for want of the right to set
// the clock, say) leaves the clock as it was.
class ClockSetter {
 public:
  virtual ~ClockSetter() = default;
  // `local`: a local date-time, taken in the system's time zone.
  virtual void Set(const QDateTime& local) = 0;
};

}  // namespace vexo
