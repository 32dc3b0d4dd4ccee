// Setting the clock through the time service: the real backend on a private bus given to the
// program as its system bus (DBUS_SYSTEM_BUS_ADDRESS), with a stand-in for systemd's
// timedate1 that only notes what it is asked. The real clock is never touched: the direct
// setting that replaces the service is a recording function here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "app/clock.h"
#include "common/widget_text.h"
#include "platform/real/backends.h"
#include "platform/real/timedate_clock_setter.h"
#include "support/loopback_http_server.h"
#include "support/need.h"
#include "support/private_bus.h"
#include "support/pump.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

// Whether every call the setter made has had its answer, and the answer was dealt with: each
// call's watcher removes itself once its answer is handled.
bool AnswersHeard(ClockSetter& setter) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return dynamic_cast<QObject&>(setter).findChildren<QDBusPendingCallWatcher*>().isEmpty();
}

// 15 November 1994, 16:12:31 at UTC+8 is 08:12:31 UTC.
const QDateTime kWebTime(QDate(1994, 11, 15), QTime(16, 12, 31));
constexpr int64_t kWebTimeUsec = 784887151LL * 1000000;

// Our own bus daemon: no service can be started on it, any name can be owned.
const char kBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

class TimedateClockTest : public WindowTest {
 protected:
  static void SetUpTestSuite() {
    // A zone of our choosing, so that the local time gives a known UTC time.
    setenv("TZ", "CST-8", 1);
    tzset();
    dir_ = new QTemporaryDir;
    QFile config(dir_->filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(kBusConfig);
    config.close();
    bus_ = new PrivateBus({QStringLiteral("--config-file=") + config.fileName()});
    address_ = bus_->address();
    if (address_.isEmpty()) return;
    // Before anything in this program asks for the system bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8().constData(), 1);
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    CANNOT_RUN_IF(address_.isEmpty(), "no private system bus: dbus-daemon did not start");
    CANNOT_RUN_IF(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0,
                  "/usr/bin/python3 cannot import dbus and gi (python3-dbus, python3-gi missing)");
    WindowTest::SetUp();
    setter_ = MakeTimedateClockSetter([this](int64_t usec) { set_directly_.push_back(usec); });
  }
  void TearDown() override {
    if (stand_in_) {
      stand_in_->kill();  // ours, by its pid
      stand_in_->waitForFinished(5000);
    }
    setter_.reset();
    WindowTest::TearDown();
  }

  // Starts the stand-in time service (with `argument`, if any) and waits until it owns its name.
  void StartTimeService(const QString& argument = QString()) {
    stand_in_ = std::make_unique<QProcess>();
    QStringList args{QStringLiteral(VEXO_SOURCE_DIR "/tests/integration/timedate1_stand_in.py")};
    if (!argument.isEmpty()) args << argument;
    stand_in_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    stand_in_->start(QStringLiteral("/usr/bin/python3"), args);
    ASSERT_TRUE(stand_in_->waitForStarted(kDeadlineMs));
    ASSERT_EQ(NextLine(), "ready");
  }
  // The next line the stand-in prints (empty after a long while without one).
  std::string NextLine() {
    QDeadlineTimer deadline(kDeadlineMs);
    while (!stand_in_->canReadLine() && !deadline.hasExpired()) {
      stand_in_->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return stand_in_->readLine().trimmed().toStdString();
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline PrivateBus* bus_ = nullptr;
  static inline QString address_;
  std::unique_ptr<QProcess> stand_in_;
  std::unique_ptr<ClockSetter> setter_;
  std::vector<int64_t> set_directly_;
};

TEST_F(TimedateClockTest, SyncAfterAFetchAsksTheTimeServiceForTheWebTime) {
  StartTimeService();
  setenv("no_proxy", "*", 1);
  LoopbackHttpServer web(
      "HTTP/1.1 200 OK\r\nDate: Tue, 15 Nov 1994 08:12:31 GMT\r\nContent-Length: 0\r\n\r\n",
      LoopbackHttpServer::Mode::kAnswer);
  const auto http = MakeCurlHttpClient();
  p.http = http.get();
  p.clock = setter_.get();
  w->WebTimeAddress = web.Address();

  w->ui.对时->click();
  EXPECT_EQ(Text(w->ui.透明标签2), "1994-11-15 16:12:31");
  // Microseconds since the epoch, to the second; an absolute time, authorisation allowed.
  EXPECT_EQ(NextLine(), "SetTime " + std::to_string(kWebTimeUsec) + " 0 1");
  ASSERT_TRUE(PumpUntil([&] { return AnswersHeard(*setter_); }, kDeadlineMs));
  EXPECT_TRUE(set_directly_.empty());
}

TEST_F(TimedateClockTest, ARefusalOfTheServiceIsLeftAtThat) {
  StartTimeService(QStringLiteral("refuse"));
  setter_->Set(kWebTime);
  EXPECT_EQ(NextLine(), "SetTime " + std::to_string(kWebTimeUsec) + " 0 1");
  ASSERT_TRUE(PumpUntil([&] { return AnswersHeard(*setter_); }, kDeadlineMs));
  EXPECT_TRUE(set_directly_.empty());
}

TEST_F(TimedateClockTest, WithoutTheServiceTheClockIsSetDirectly) {
  setter_->Set(kWebTime);
  ASSERT_TRUE(PumpUntil([&] { return AnswersHeard(*setter_); }, kDeadlineMs));
  ASSERT_EQ(set_directly_.size(), 1u);
  // The time asked for, moved on by the moment the bus took to answer (on a loaded machine,
  // that may be a while).
  EXPECT_GE(set_directly_[0], kWebTimeUsec);
  EXPECT_LT(set_directly_[0], kWebTimeUsec + int64_t{kDeadlineMs} * 1000);
}

}  // namespace
}  // namespace vexo
