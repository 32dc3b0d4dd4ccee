// The system clock through systemd's time service: SetTime(usec_utc, relative = false,
// interactive = true), with the message's interactive-authorisation flag, so that the desktop's
// authorisation prompt can let a desk user through. The call is not waited for: a prompt may
// stay open for a long while, and the window thread keeps serving calls meanwhile. Nobody hears
// the answer, except that "no such service" turns to clock_settime (which works for root).
#include "platform/real/timedate_clock_setter.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <chrono>
#include <ctime>

#include "platform/real/backends.h"

namespace vexo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.timedate1");
const QString kPath = QStringLiteral("/org/freedesktop/timedate1");
const QString kInterface = QStringLiteral("org.freedesktop.timedate1");
// Long enough for someone to answer the authorisation prompt.
constexpr int kReplyLimitMs = 5 * 60 * 1000;

// The service is not there (no such name, nothing to start it, or starting it failed), as
// opposed to a service that refused.
bool ServiceAbsent(const QDBusError& error) {
  const QString name = error.name();
  return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected ||
         name == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         name.startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

class TimedateClockSetter final : public QObject, public ClockSetter {
 public:
  explicit TimedateClockSetter(std::function<void(int64_t)> set_realtime)
      : set_realtime_(std::move(set_realtime)) {}

  void Set(const QDateTime& local) override {
    const qint64 usec = local.toMSecsSinceEpoch() * 1000;
    // Connected on first use: a program that never sets the clock never touches the bus.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
      set_realtime_(usec);
      return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("SetTime"));
    call << usec << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    const auto asked = std::chrono::steady_clock::now();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyLimitMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, usec, asked](QDBusPendingCallWatcher* w) {
                       w->deleteLater();
                       if (!w->isError() || !ServiceAbsent(w->error())) return;
                       // The time asked for, moved on by the time the answer took.
                       const auto passed = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - asked);
                       set_realtime_(usec + passed.count());
                     });
  }

 private:
  std::function<void(int64_t)> set_realtime_;
};

void SetRealtimeClock(int64_t usec) {
  if (usec < 0) return;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(usec / 1000000);
  ts.tv_nsec = static_cast<long>(usec % 1000000) * 1000;
  clock_settime(CLOCK_REALTIME, &ts);  // refused without the right to: the clock stays
}

}  // namespace

std::unique_ptr<ClockSetter> MakeTimedateClockSetter(std::function<void(int64_t)> set_realtime) {
  return std::make_unique<TimedateClockSetter>(std::move(set_realtime));
}

std::unique_ptr<ClockSetter> MakeTimedateClockSetter() {
  return MakeTimedateClockSetter(SetRealtimeClock);
}

}  // namespace vexo
