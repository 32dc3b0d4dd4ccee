#pragma once
#include <QIcon>
#include <QString>
#include <functional>

class QMenu;

namespace vexo {

// Notification-area icon. Mouse actions arrive through on_event as action codes.
class TrayIcon {
 public:
  static constexpr int kOtherAction = 0;
  static constexpr int kLeftButton = 2;
  static constexpr int kRightButton = 3;

  virtual ~TrayIcon() = default;
  virtual void Set(const QIcon& icon, const QString& tip) = 0;
  virtual void Remove() = 0;
  virtual bool Visible() const = 0;
  // Whether the desktop has a notification area to show the icon in (some have none).
  virtual bool Available() const = 0;
  virtual void PopUp(QMenu& menu) = 0;
  std::function<void(int)> on_event;
};

}  // namespace vexo
