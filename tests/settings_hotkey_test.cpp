// The real hot key: a grab of Ctrl+Alt+X on the root window. On the offscreen platform it does
// nothing; tests/integration/settings_hotkey.sh runs this program's suite X11HotKeyOnXvfb on a
// private X server (the offscreen registration leaves out every suite named *OnXvfb).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <functional>
#include <string>

#include "platform/real/backends.h"
#include "support/need.h"

// After the Qt headers: Xlib defines macros (None, Bool, KeyPress...) that clash with them.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vexo {
namespace {

int g_errors = 0;
int CountXError(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) ++g_errors;
  return 0;
}

// Whether another client is refused the grab of `mods`+X: then someone holds it.
bool GrabTaken(unsigned int mods) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  g_errors = 0;
  XErrorHandler previous = XSetErrorHandler(CountXError);
  const KeyCode x = XKeysymToKeycode(d, XK_x);
  XGrabKey(d, x, mods, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return g_errors > 0;
}

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// What `run` writes on the standard error (Qt's warnings, Xlib's error reports).
std::string StderrOf(const std::function<void()>& run) {
  testing::internal::CaptureStderr();
  run();
  return testing::internal::GetCapturedStderr();
}

TEST(X11HotKey, RegisterTwiceIsQuietWithoutADisplay) {
  CANNOT_RUN_IF(OnX(), "runs without an X display only");
  auto hotkey = MakeX11HotKey();
  EXPECT_EQ(StderrOf([&] {
              hotkey->Register(3, 88);
              hotkey->Register(3, 88);
            }),
            "");
}

TEST(X11HotKeyOnXvfb, GrabsCtrlAltXOnTheRootWindow) {
  CANNOT_RUN_IF(!OnX(), "needs the xcb platform (see tests/integration/settings_hotkey.sh)");
  EXPECT_FALSE(GrabTaken(ControlMask | Mod1Mask));
  {
    auto hotkey = MakeX11HotKey();
    EXPECT_EQ(StderrOf([&] {
                hotkey->Register(3, 88);
                hotkey->Register(3, 88);  // a second one changes nothing
              }),
              "");
    EXPECT_TRUE(GrabTaken(ControlMask | Mod1Mask));
    EXPECT_TRUE(GrabTaken(ControlMask | Mod1Mask | LockMask));  // Caps Lock on
    EXPECT_FALSE(GrabTaken(ControlMask));                       // only the whole chord
    EXPECT_FALSE(GrabTaken(Mod1Mask));
  }
  EXPECT_FALSE(GrabTaken(ControlMask | Mod1Mask));  // released with its connection
}

// The server refuses the chord; vexo says nothing, takes the lock-key variants the other
// program left free, and the chord itself stays the other program's.
TEST(X11HotKeyOnXvfb, ChordHeldByAnotherProgramStaysItsAndIsNoFailure) {
  CANNOT_RUN_IF(!OnX(), "needs the xcb platform (see tests/integration/settings_hotkey.sh)");
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_x), ControlMask | Mod1Mask, DefaultRootWindow(other),
           False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  auto hotkey = MakeX11HotKey();
  EXPECT_EQ(StderrOf([&] {
              hotkey->Register(3, 88);
              hotkey->Register(3, 88);
            }),
            "");
  EXPECT_TRUE(GrabTaken(ControlMask | Mod1Mask));
  EXPECT_TRUE(GrabTaken(ControlMask | Mod1Mask | LockMask));
  XCloseDisplay(other);
  // Free again once the other program is gone: it was the other program that held it.
  EXPECT_FALSE(GrabTaken(ControlMask | Mod1Mask));
  EXPECT_TRUE(GrabTaken(ControlMask | Mod1Mask | LockMask));
}

}  // namespace
}  // namespace vexo
