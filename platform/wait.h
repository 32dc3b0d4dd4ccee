#pragma once
#include <cstdint>
#include <functional>

namespace vexo {

// The one way the system waits: processes window events until at least `microseconds` have
// passed; 0 or less returns at once without processing any event. When `shorter` is given, the
// wait ends sooner once it gives a length (microseconds from the wait's start) below
// `microseconds`; it is asked after each event handled inside.
void WaitMicroseconds(int32_t microseconds, const std::function<int64_t()>& shorter = {});

}  // namespace vexo
