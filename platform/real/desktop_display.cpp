#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// Xlib last: its macros (Status, Bool) clash with Qt's headers.
#include <X11/Xlib.h>

namespace vexo {

bool DesktopDisplayReachable() {
  // Another platform chosen on purpose (the tests' offscreen one, say) needs no X display.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    std::fprintf(stderr,
                 "vexo needs a graphical desktop session (X11), and DISPLAY is not set: "
                 "start it from a terminal of the desktop.\n");
    return false;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr,
                 "vexo needs a graphical desktop session (X11), and the display \"%s\" "
                 "that DISPLAY names cannot be opened.\n",
                 name);
    return false;
  }
  XCloseDisplay(display);
  return true;
}

}  // namespace vexo
