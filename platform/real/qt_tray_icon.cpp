/*
 * Wraps one QSystemTrayIcon: Set shows it with its tooltip, Remove hides it and clears both, and
 * PopUp opens a given menu at the mouse pointer. A click on the icon is turned into kLeftButton,
 * kRightButton or kOtherAction and handed to on_event later, as a queued event, not inside Qt's
 * activated signal.
 */
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/real/backends.h"

namespace vexo {
namespace {

class QtTrayIcon final : public TrayIcon {
 public:
  QtTrayIcon() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       // Trigger is the plain click and Context the context-menu request; a double
                       // or middle click stays kOtherAction.
                       int code = kOtherAction;
                       if (reason == QSystemTrayIcon::Trigger) code = kLeftButton;
                       if (reason == QSystemTrayIcon::Context) code = kRightButton;
                       if (!on_event) return;
                       // Runs as a window event of its own, like every other handler.
                       QMetaObject::invokeMethod(
                           &icon_, [this, code] { on_event(code); }, Qt::QueuedConnection);
                     });
  }
  void Set(const QIcon& icon, const QString& tip) override {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
  }
  void Remove() override {
    icon_.hide();
    icon_.setIcon(QIcon());
    icon_.setToolTip(QString());
  }
  bool Visible() const override { return icon_.isVisible(); }
  bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  void PopUp(QMenu& menu) override { menu.popup(QCursor::pos()); }

 private:
  QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<TrayIcon> MakeQtTrayIcon() { return std::make_unique<QtTrayIcon>(); }

}  // namespace vexo
