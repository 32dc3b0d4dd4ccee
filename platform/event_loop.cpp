/*
 * Keeps the current loop in a file-level pointer; CurrentEventLoop asserts that
 * SetCurrentEventLoop set it first.
 */
#include "platform/event_loop.h"

#include <cassert>

#include "common/datetime.h"

namespace vexo {
namespace {
EventLoop* current_loop = nullptr;
}

EventLoop& CurrentEventLoop() {
  assert(current_loop != nullptr);
  return *current_loop;
}

void SetCurrentEventLoop(EventLoop* loop) { current_loop = loop; }

std::string EventLoop::NowText() { return DateTimeText(Now()); }

}  // namespace vexo
