// The real voice backends: SDL2_mixer through SDL's disk audio driver, MPRIS calls on a
// private D-Bus daemon to test players in this process, and the ALSA mixer through the ALSA
// pulse plugin to a private PulseAudio daemon with a null sink. The daemons are started here
// and ended by their pid; where one cannot start, its tests are skipped.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "common/gbk.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/backends.h"
#include "platform/real/mpris_music_control.h"
#include "support/file_bytes.h"
#include "support/need.h"
#include "support/private_bus.h"
#include "support/pump.h"
#include "support/wav_file.h"
#include "voice/volume.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// ---------------------------------------------------------------------------------------------
// SDL2_mixer player

class SdlPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    output_ = dir_.filePath("output.raw").toStdString();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }
  std::string File(const char* name) const { return dir_.filePath(name).toStdString(); }

  QTemporaryDir dir_;
  std::string output_;
};

TEST_F(SdlPlayerTest, PlaysAClipIntoTheAudioOutput) {
  const auto samples = NoiseSamples(4);
  const std::string path = File("noise.wav");
  WriteWav(path, kDeviceFormat, samples);
  auto player = MakeSdlMediaPlayer();
  player->Open(Utf8ToGbk(path));
  EXPECT_EQ(player->LengthSeconds(), 4);
  const char* bytes = reinterpret_cast<const char*>(samples.data());
  const std::string early(bytes + kDeviceFormat.rate, 8192);  // from a quarter of a second in
  const std::string last(bytes + samples.size() * 2 - 8192, 8192);
  player->Play();
  // The output device takes the clip as fast as it plays: had Play waited for the clip's end,
  // the end would be in the output by now.
  EXPECT_EQ(ReadFileBytes(output_).find(last), std::string::npos)
      << "Play must not block for the clip's length";
  // A stretch of the clip must turn up, byte for byte, in the output.
  const bool heard =
      PumpUntil([&] { return ReadFileBytes(output_).find(early) != std::string::npos; });
  EXPECT_TRUE(heard) << "the clip's samples never reached " << output_;
  player->Stop();
}

TEST_F(SdlPlayerTest, ReportsLengthsInWholeSecondsRoundedUp) {
  WriteWav(File("long.wav"), kDeviceFormat, 2.7);
  WriteWav(File("two.wav"), kDeviceFormat, 2);
  auto player = MakeSdlMediaPlayer();
  player->Open(Utf8ToGbk(File("long.wav")));
  EXPECT_EQ(player->LengthSeconds(), 3);
  player->Open(Utf8ToGbk(File("two.wav")));
  EXPECT_EQ(player->LengthSeconds(), 2);
  // A file that cannot be opened leaves nothing open: length 0, and play and stop are harmless.
  player->Open(Utf8ToGbk(File("missing.wav")));
  EXPECT_EQ(player->LengthSeconds(), 0);
  player->Play();
  player->Stop();
  player->Open("");
  EXPECT_EQ(player->LengthSeconds(), 0);
}

TEST_F(SdlPlayerTest, TakesGbkPathsRelativeToTheCurrentDirectory) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("sound/真人语音")));
  WriteWav(File("sound/真人语音/区.wav"), kDeviceFormat, 1);
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  auto player = MakeSdlMediaPlayer();
  player->Open(Gbk("sound/真人语音/区.wav"));
  EXPECT_EQ(player->LengthSeconds(), 1);
  QDir::setCurrent(before);
}

TEST_F(SdlPlayerTest, RunsOnSilentlyWithoutADeviceAndTriesAgainAtTheNextOpen) {
  WriteWav(File("long.wav"), kDeviceFormat, 2.7);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto player = MakeSdlMediaPlayer();
  player->Open(Utf8ToGbk(File("long.wav")));
  player->Play();
  EXPECT_EQ(player->LengthSeconds(), 0);
  player->Stop();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  player->Open(Utf8ToGbk(File("long.wav")));
  EXPECT_EQ(player->LengthSeconds(), 3);
}

// ---------------------------------------------------------------------------------------------
// MPRIS on a private bus

// A media player of the test: owns MPRIS names on its own connection and counts PlayPause.
class TestPlayer final : public QDBusVirtualObject {
 public:
  TestPlayer(const QString& address, const QString& connection_name)
      : connection_name_(connection_name),
        bus_(QDBusConnection::connectToBus(address, connection_name)),
        unique_name_(bus_.baseService()) {
    bus_.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
  }
  ~TestPlayer() override {
    bus_.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(connection_name_);
  }
  bool Own(const QString& name) { return bus_.registerService(name); }
  void Release(const QString& name) { bus_.unregisterService(name); }

  // Neither call is answered: a sender that waited for an answer would wait for D-Bus's reply
  // time-out (25 s).
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.interface() == QStringLiteral("org.mpris.MediaPlayer2.Player") &&
        message.member() == QStringLiteral("PlayPause")) {
      ++play_pause;
      return true;
    }
    if (message.interface() == kTestInterface && message.member() == QStringLiteral("Marker")) {
      ++markers;
      return true;
    }
    return false;
  }
  QString introspect(const QString&) const override { return QString(); }

  // The test's marker call, sent on `bus` to this player's own connection.
  void SendMarker(const QDBusConnection& bus) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        unique_name_, QStringLiteral("/org/mpris/MediaPlayer2"), kTestInterface, "Marker");
    call.setAutoStartService(false);
    bus.send(call);
  }

  static inline const QString kTestInterface = QStringLiteral("org.example.VexoTest");
  std::atomic<int> play_pause = 0;
  std::atomic<int> markers = 0;

 private:
  QString connection_name_;
  QDBusConnection bus_;
  QString unique_name_;
};

// A chord that waited for an answer would wait D-Bus's reply time-out of 25 s; one that sends
// and goes on takes a small part of this even on a loaded machine.
constexpr qint64 kNoWaitMilliseconds = 10000;

class MprisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus({QStringLiteral("--session")});
    address_ = bus_->address();
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }
  void SetUp() override {
    CANNOT_RUN_IF(address_.isEmpty(), "dbus-daemon --session did not start");
    control_bus_ = QDBusConnection::connectToBus(address_, QStringLiteral("vexo-control"));
    ASSERT_TRUE(control_bus_.isConnected());
  }
  void TearDown() override {
    control_.reset();
    players_.clear();
    QDBusConnection::disconnectFromBus(QStringLiteral("vexo-control"));
  }

  TestPlayer& NewPlayer(const QString& name) {
    players_.push_back(std::make_unique<TestPlayer>(address_, "player-" + name));
    EXPECT_TRUE(players_.back()->Own("org.mpris.MediaPlayer2." + name));
    return *players_.back();
  }
  void StartControl() { control_ = MakeMprisMusicControl(control_bus_); }
  // Lets the control take in what the bus has told it so far: a call of ours on its connection
  // is answered after every answer and signal under way to that connection before it, and these
  // are handled in the order they came. Twice, for what the control asked on the first ones.
  void Settle() {
    QDeadlineTimer deadline(kDeadlineMs);
    for (int round = 0; round < 2; ++round) {
      QDBusPendingCallWatcher watcher(control_bus_.asyncCall(QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))));
      bool answered = false;
      QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
      ASSERT_TRUE(PumpUntil([&] { return answered; }, static_cast<int>(deadline.remainingTime())))
          << "the bus did not answer";
    }
  }
  // Waits until every player has counted its calls. Then each player is sent a marker on the
  // control's connection: calls on one connection reach a player in the order they were sent,
  // so once every marker is in, a surplus call sent before it has been counted too.
  void ExpectCounts(const std::vector<int>& counts) {
    const bool counted = PumpUntil([&] {
      for (std::size_t i = 0; i < counts.size(); ++i) {
        if (players_[i]->play_pause < counts[i]) return false;
      }
      return true;
    });
    EXPECT_TRUE(counted) << "the calls did not all arrive";
    std::vector<int> markers_before;
    for (const auto& player : players_) {
      markers_before.push_back(player->markers);
      player->SendMarker(control_bus_);
    }
    const bool marked = PumpUntil([&] {
      for (std::size_t i = 0; i < players_.size(); ++i) {
        if (players_[i]->markers <= markers_before[i]) return false;
      }
      return true;
    });
    EXPECT_TRUE(marked) << "the markers did not all arrive";
    for (std::size_t i = 0; i < counts.size(); ++i) {
      EXPECT_EQ(players_[i]->play_pause.load(), counts[i]) << "player " << i;
    }
  }

  static inline PrivateBus* bus_ = nullptr;
  static inline QString address_;
  QDBusConnection control_bus_{QString()};
  std::unique_ptr<MusicControl> control_;
  std::vector<std::unique_ptr<TestPlayer>> players_;
};

TEST_F(MprisTest, EachChordIsOnePlayPauseToEachPlayer) {
  NewPlayer(QStringLiteral("first"));
  NewPlayer(QStringLiteral("second"));
  StartControl();
  // Sent at once after start-up, before the names are known: the chord is not lost.
  control_->TogglePlayPause();
  ExpectCounts({1, 1});
  QElapsedTimer timer;
  timer.start();
  control_->TogglePlayPause();
  control_->TogglePlayPause();
  // Far less than the reply time-out that waiting for the players' answers would run into.
  EXPECT_LT(timer.elapsed(), kNoWaitMilliseconds) << "the chord must not wait for the players";
  ExpectCounts({3, 3});
}

TEST_F(MprisTest, PlayersThatComeAndGoAreFollowed) {
  TestPlayer& early = NewPlayer(QStringLiteral("early"));
  StartControl();
  Settle();
  NewPlayer(QStringLiteral("late"));
  Settle();
  control_->TogglePlayPause();
  ExpectCounts({1, 1});
  early.Release(QStringLiteral("org.mpris.MediaPlayer2.early"));
  Settle();
  control_->TogglePlayPause();
  ExpectCounts({1, 2});
}

TEST_F(MprisTest, APlayerWithTwoNamesIsToggledOnce) {
  TestPlayer& player = NewPlayer(QStringLiteral("multi"));
  EXPECT_TRUE(player.Own(QStringLiteral("org.mpris.MediaPlayer2.multi.instance2")));
  StartControl();
  Settle();
  control_->TogglePlayPause();
  ExpectCounts({1});
  // Names that are no players get nothing and do not count.
  TestPlayer& other = NewPlayer(QStringLiteral("other"));
  EXPECT_TRUE(other.Own(QStringLiteral("org.example.NotAPlayer")));
  Settle();
  control_->TogglePlayPause();
  ExpectCounts({2, 1});
}

TEST(MprisWithoutBus, ChordDoesNothing) {
  const QString name = QStringLiteral("vexo-nobus");
  {
    QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vexo-test-bus"), name);
    ASSERT_FALSE(none.isConnected());
    auto control = MakeMprisMusicControl(none);
    QElapsedTimer timer;
    timer.start();
    control->TogglePlayPause();
    control->TogglePlayPause();
    EXPECT_LT(timer.elapsed(), kNoWaitMilliseconds);
  }
  QDBusConnection::disconnectFromBus(name);
}

// ---------------------------------------------------------------------------------------------
// ALSA "Master" through the pulse plugin

class AlsaMixerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const QString home = dir_->filePath(QStringLiteral("home"));
    const QString runtime = dir_->filePath(QStringLiteral("runtime"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
      std::ofstream rc((home + "/.asoundrc").toStdString());
      rc << "pcm.!default pulse\nctl.!default pulse\n";
    }
    server_ = "unix:" + runtime + "/native";
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("HOME"), home);
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env_.insert(QStringLiteral("PULSE_SERVER"), server_);
    env_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    daemon_ = new QProcess;
    daemon_->setProcessEnvironment(env_);
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    daemon_->start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
                    QStringLiteral("-L"), QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                    "module-native-protocol-unix auth-anonymous=1 socket=" + runtime + "/native"});
    if (!daemon_->waitForStarted(kDeadlineMs)) {
      why_not_ = "pulseaudio could not be started";
      return;
    }
    const bool up = PumpUntil(
        [] { return daemon_->state() != QProcess::Running || Pactl({"info"}).has_value(); });
    if (!up || daemon_->state() != QProcess::Running) {
      why_not_ = "pulseaudio did not come up: " + daemon_->readAll().toStdString();
      return;
    }
    // This process reaches the daemon through the ALSA pulse plugin.
    setenv("HOME", home.toUtf8().constData(), 1);
    setenv("PULSE_SERVER", server_.toUtf8().constData(), 1);
    ready_ = true;
  }
  static void TearDownTestSuite() {
    if (daemon_) {
      daemon_->terminate();  // our own pulseaudio, by its pid
      if (!daemon_->waitForFinished(5000)) {
        daemon_->kill();
        daemon_->waitForFinished(5000);
      }
    }
    delete daemon_;
    daemon_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    CANNOT_RUN_IF(!ready_, why_not_);
    mixer_ = MakeAlsaMixer();
    p_.mixer = mixer_.get();
    SetCurrentEventLoop(&p_.virtual_loop);
    w_ = std::make_unique<MainWindow>(p_);
  }
  void TearDown() override {
    w_.reset();
    SetCurrentEventLoop(nullptr);
  }

  static std::optional<std::string> Pactl(const QStringList& args) {
    QProcess pactl;
    pactl.setProcessEnvironment(env_);
    pactl.start(QStringLiteral("pactl"), args);
    if (!pactl.waitForFinished(kDeadlineMs) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0) {
      return std::nullopt;
    }
    return pactl.readAllStandardOutput().toStdString();
  }
  // Left and right volume of the default sink as pactl reports them.
  static std::pair<long, long> SinkVolume() {
    const auto out = Pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    if (!out) return {-1, -1};
    const QRegularExpression re(QStringLiteral("front-left: (\\d+) .*front-right: (\\d+) "));
    const auto m = re.match(QString::fromStdString(*out));
    if (!m.hasMatch()) return {-1, -1};
    return {m.captured(1).toLong(), m.captured(2).toLong()};
  }
  static void SetSinkVolume(long left, long right) {
    ASSERT_TRUE(Pactl(
        {"set-sink-volume", "@DEFAULT_SINK@", QString::number(left), QString::number(right)}));
  }
  void ExpectSinkVolume(long value) {
    PumpUntil([&] { return SinkVolume() == std::make_pair(value, value); });
    EXPECT_EQ(SinkVolume(), std::make_pair(value, value));
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline QProcess* daemon_ = nullptr;
  static inline QProcessEnvironment env_;
  static inline QString server_;
  static inline bool ready_ = false;
  static inline std::string why_not_;

  FakePlatform p_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<MainWindow> w_;
};

TEST_F(AlsaMixerTest, SliderStartsAtTheSinkVolumeAndMovesIt) {
  SetSinkVolume(32768, 32768);
  InitVolumeSlider(*w_);
  QSlider* slider = w_->ui.主音量左右;
  long maximum = 0;
  ASSERT_TRUE(mixer_->GetMaximum(maximum));
  EXPECT_EQ(maximum, 65536);
  EXPECT_EQ(slider->value(), 15);
  // Setting the start-up position left the volume alone.
  EXPECT_EQ(SinkVolume(), std::make_pair(32768L, 32768L));

  slider->setValue(0);
  ExpectSinkVolume(65536);
  slider->setValue(10);
  ExpectSinkVolume(43690);
  slider->setValue(30);
  ExpectSinkVolume(0);
}

TEST_F(AlsaMixerTest, UnequalChannelsStartFromTheLeftAndAreBalancedByTheFirstMove) {
  SetSinkVolume(30000, 20000);
  InitVolumeSlider(*w_);
  EXPECT_EQ(w_->ui.主音量左右->value(), 16);
  w_->ui.主音量左右->setValue(15);
  ExpectSinkVolume(32768);
}

}  // namespace
}  // namespace vexo
