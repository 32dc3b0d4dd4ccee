#pragma once
// A D-Bus daemon of the test's own, ended (by its pid) when this goes.
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/pump.h"

namespace vexo {

class PrivateBus {
 public:
  // `options` are the daemon's own ("--session", "--config-file=…"). The address stays empty
  // when no daemon could be started here.
  explicit PrivateBus(const QStringList& options) {
    daemon_.start(
        QStringLiteral("dbus-daemon"),
        options + QStringList{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // A loaded machine may take seconds to start it: the deadline of the tests' other waits.
    if (!daemon_.waitForStarted(kDeadlineMs) || !daemon_.waitForReadyRead(kDeadlineMs)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.kill();  // our own dbus-daemon, by its pid
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

}  // namespace vexo
