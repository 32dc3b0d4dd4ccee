#pragma once
#include <cstdint>

namespace vexo {

// The one way the system waits: processes window events until at least `microseconds` have
// passed; 0 or less returns at once without processing any event.
void WaitMicroseconds(int32_t microseconds);

}  // namespace vexo
