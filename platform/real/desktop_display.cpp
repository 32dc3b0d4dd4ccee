#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/platform.h"

// Xlib last: its macros (Status, Bool) clash with Qt's headers.
#include <X11/Xlib.h>

namespace vexo {

DesktopDisplayHold::DesktopDisplayHold(DesktopDisplayHold&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)) {}

DesktopDisplayHold::~DesktopDisplayHold() { Close(); }

void DesktopDisplayHold::Close() {
  if (display_) XCloseDisplay(static_cast<Display*>(std::exchange(display_, nullptr)));
}

std::optional<DesktopDisplayHold> DesktopDisplayReachable() {
  // Another platform chosen on purpose (the tests' offscreen one, say) needs no X display.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return DesktopDisplayHold();
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    std::fprintf(stderr,
                 "vexo needs a graphical desktop session (X11), and DISPLAY is not set: "
                 "start it from a terminal of the desktop.\n");
    return std::nullopt;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr,
                 "vexo needs a graphical desktop session (X11), and the display \"%s\" "
                 "that DISPLAY names cannot be opened.\n",
                 name);
    return std::nullopt;
  }
  return DesktopDisplayHold(display);
}

}  // namespace vexo
