// The desk's Ctrl+Alt+F5 chord toggles the café's music player. On Linux every common player
// takes the MPRIS PlayPause call as that toggle, so each chord is one PlayPause sent to every
// media player on the session bus. Nothing waits for an answer: the names of the players are
// kept up to date from the bus's NameOwnerChanged signal (after one asynchronous ListNames),
// and the calls go out without a reply being asked for.
#include "platform/real/mpris_music_control.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>

#include "platform/real/backends.h"

namespace vexo {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kBusInterface = QStringLiteral("org.freedesktop.DBus");
const QString kNameOwnerChanged = QStringLiteral("NameOwnerChanged");
const QString kPlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

class MprisMusicControl final : public QObject, public MusicControl {
  Q_OBJECT

 public:
  explicit MprisMusicControl(const QDBusConnection& bus) : bus_(bus) {
    if (!bus_.isConnected()) return;
    // Subscribe first, then ask for the names, so that no player that appears in between
    // is missed.
    bus_.connect(kBusService, kBusPath, kBusInterface, kNameOwnerChanged, this,
                 SLOT(OnNameOwnerChanged(QString, QString, QString)));
    CallBus(QStringLiteral("ListNames"), {}, [this](QDBusPendingCallWatcher& reply) {
      OnNamesListed(QDBusPendingReply<QStringList>(reply));
    });
  }

  ~MprisMusicControl() override {
    if (bus_.isConnected()) {
      bus_.disconnect(kBusService, kBusPath, kBusInterface, kNameOwnerChanged, this,
                      SLOT(OnNameOwnerChanged(QString, QString, QString)));
    }
  }

  void TogglePlayPause() override {
    if (!bus_.isConnected()) return;
    if (!listed_) {
      // The players are not known yet (just after start-up): the chord goes out when they are.
      ++chords_waiting_;
      return;
    }
    SendPlayPause();
  }

 private slots:
  void OnNameOwnerChanged(const QString& name, const QString&, const QString& new_owner) {
    if (!name.startsWith(kPlayerPrefix)) return;
    if (new_owner.isEmpty()) {
      players_.erase(name);
    } else {
      players_[name] = new_owner;
    }
  }

 private:
  template <typename OnReply>
  void CallBus(const QString& method, const QList<QVariant>& args, OnReply on_reply) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, method);
    call.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [on_reply](QDBusPendingCallWatcher* w) {
                       w->deleteLater();
                       on_reply(*w);
                     });
  }

  void OnNamesListed(const QDBusPendingReply<QStringList>& reply) {
    if (reply.isValid()) {
      for (const QString& name : reply.value()) {
        if (!name.startsWith(kPlayerPrefix) || players_.count(name)) continue;
        players_[name] = QString();
        // The owner tells which names belong to one player; until it is known the name
        // counts as a player of its own.
        CallBus(QStringLiteral("GetNameOwner"), {name}, [this, name](QDBusPendingCallWatcher& r) {
          const QDBusPendingReply<QString> owner = r;
          auto it = players_.find(name);
          if (owner.isValid() && it != players_.end() && it->second.isEmpty()) {
            it->second = owner.value();
          }
        });
      }
    }
    listed_ = true;
    for (; chords_waiting_ > 0; --chords_waiting_) SendPlayPause();
  }

  // One call per player: a player that owns several names (one per instance, say) is toggled
  // once, not once per name.
  void SendPlayPause() {
    QSet<QString> owners_sent;
    for (const auto& [name, owner] : players_) {
      if (!owner.isEmpty()) {
        if (owners_sent.contains(owner)) continue;
        owners_sent.insert(owner);
      }
      QDBusMessage call =
          QDBusMessage::createMethodCall(name, kPlayerPath, kPlayerInterface, "PlayPause");
      call.setAutoStartService(false);
      bus_.send(call);  // sent without asking for a reply
    }
  }

  QDBusConnection bus_;
  bool listed_ = false;
  int chords_waiting_ = 0;
  std::map<QString, QString> players_;  // well-known name -> unique owner name (or empty)
};

}  // namespace

std::unique_ptr<MusicControl> MakeMprisMusicControl(const QDBusConnection& bus) {
  return std::make_unique<MprisMusicControl>(bus);
}

std::unique_ptr<MusicControl> MakeMprisMusicControl() {
  return MakeMprisMusicControl(QDBusConnection::sessionBus());
}

}  // namespace vexo

#include "mpris_music_control.moc"
