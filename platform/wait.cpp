/*
 * Hands positive waits to the current event loop; others return at once.
 */
#include "platform/wait.h"

#include "platform/event_loop.h"

namespace vexo {

void WaitMicroseconds(int32_t microseconds, const std::function<int64_t()>& shorter) {
  if (microseconds <= 0) return;
  CurrentEventLoop().Wait(microseconds, shorter);
}

}  // namespace vexo
