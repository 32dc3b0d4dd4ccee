#include "platform/wait.h"

#include "platform/event_loop.h"

namespace vexo {

void WaitMicroseconds(int32_t microseconds) {
  if (microseconds <= 0) return;
  CurrentEventLoop().Wait(microseconds);
}

}  // namespace vexo
