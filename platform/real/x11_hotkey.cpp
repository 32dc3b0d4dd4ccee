// The system-wide hot key as a passive key grab on the root window of the X display. Nothing
// handles the chord: the grab only keeps it from other programs, as a registered hot key does.
// The grab lives on a display connection of our own, kept open for the life of the program;
// its events are read and dropped. Without an X display (another Qt platform) it does nothing.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <memory>

#include "platform/real/backends.h"

// After the Qt headers: Xlib defines macros (None, Bool, KeyPress...) that clash with them.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vexo {
namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Windows virtual-key codes of letters and digits are their upper-case ASCII codes.
KeySym KeySymOfVirtualKey(int key) {
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
  if (key >= '0' && key <= '9') return XK_0 + (key - '0');
  return NoSymbol;
}

class X11HotKey final : public HotKey {
 public:
  ~X11HotKey() override {
    notifier_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void Register(int modifiers, int key) override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (display_ == nullptr && !Open()) return;
    const KeySym sym = KeySymOfVirtualKey(key);
    if (sym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) return;
    // Modifier flags: 1 Alt, 2 Ctrl, 4 Shift, 8 the logo key.
    unsigned int mask = 0;
    if (modifiers & 1) mask |= Mod1Mask;
    if (modifiers & 2) mask |= ControlMask;
    if (modifiers & 4) mask |= ShiftMask;
    if (modifiers & 8) mask |= Mod4Mask;
    // A grab held by another program answers BadAccess; that, like a second registration of
    // our own, changes nothing and is not reported.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    // Also with Caps Lock and Num Lock on, so the chord is taken whatever the lock keys say.
    for (unsigned int locks :
         {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
          static_cast<unsigned int>(LockMask | Mod2Mask)}) {
      XGrabKey(display_, code, mask | locks, DefaultRootWindow(display_), False, GrabModeAsync,
               GrabModeAsync);
    }
    XSync(display_, False);
    XSetErrorHandler(previous);
  }

 private:
  bool Open() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
      }
    });
    return true;
  }

  Display* display_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

std::unique_ptr<HotKey> MakeX11HotKey() { return std::make_unique<X11HotKey>(); }

}  // namespace vexo
