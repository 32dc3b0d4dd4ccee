#pragma once
// Recording fakes of every platform facility, for tests on the virtual loop. Each fake notes
// what it was asked, with the virtual time, in one shared timeline.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/virtual_event_loop.h"
#include "platform/platform.h"

namespace vexo {

struct Recorder {
  struct Entry {
    int64_t us;
    std::string what;
  };
  explicit Recorder(VirtualEventLoop& loop) : loop(loop) {}
  void Add(std::string what) { entries.push_back({loop.NowMicros(), std::move(what)}); }
  // "what" texts of the entries that start with `prefix` (all when empty).
  std::vector<std::string> Whats(const std::string& prefix = "") const;
  // "t what" lines, t in seconds with one decimal, of the entries that start with `prefix`.
  std::vector<std::string> Timeline(const std::string& prefix = "") const;
  std::size_t Count(const std::string& what) const;
  void Clear() { entries.clear(); }

  VirtualEventLoop& loop;
  std::vector<Entry> entries;
};

// Thrown by the fake terminator in place of ending the process.
struct ProgramExit {
  int code;
};

class FakeMediaPlayer final : public MediaPlayer {
 public:
  FakeMediaPlayer(Recorder& log, VirtualEventLoop& loop) : log_(log), loop_(loop) {}
  void Open(const std::string& gbk_path) override;
  std::shared_ptr<const ClipEnd> Play() override;
  int32_t LengthSeconds() override;
  void Stop() override;
  // Length reported for a path; paths not set open with `default_length`; paths in `missing`
  // (and the empty path) cannot be opened.
  std::map<std::string, int32_t> lengths;
  // Seconds of sound a path's clip really holds, after which a play of it ends by itself; a
  // path not set holds as much as its length says.
  std::map<std::string, double> sounds;
  std::set<std::string> missing;
  int32_t default_length = 0;
  std::optional<std::string> open_path;
  bool playing = false;

 private:
  Recorder& log_;
  VirtualEventLoop& loop_;
  std::shared_ptr<ClipEnd> end_;  // of the play that is sounding
};

class FakeMusicControl final : public MusicControl {
 public:
  explicit FakeMusicControl(Recorder& log) : log_(log) {}
  void TogglePlayPause() override { log_.Add("chord"); }

 private:
  Recorder& log_;
};

class FakeMixer final : public Mixer {
 public:
  explicit FakeMixer(Recorder& log) : log_(log) {}
  bool SelectSpeakers() override;
  bool GetVolume(long& left, long& right) override;
  bool GetMaximum(long& maximum) override;
  bool SetVolume(long left, long right) override;
  bool available = true;
  bool selected = false;
  long left = 65535, right = 65535, maximum = 65535;

 private:
  Recorder& log_;
};

class FakeDialogs final : public Dialogs {
 public:
  explicit FakeDialogs(Recorder& log) : log_(log) {}
  void MessageBox(QWidget* parent, const std::string& text, const std::string& title) override;
  std::optional<std::string> OpenFile(QWidget* parent, const std::string& start_path) override;
  std::optional<std::string> BrowseFolder(QWidget* parent, const std::string& title) override;
  void RunModal(QDialog& dialog) override;
  // Answers of the next dialogs, in order; an empty queue answers "cancelled".
  std::deque<std::optional<std::string>> open_file_answers;
  std::deque<std::optional<std::string>> folder_answers;
  std::vector<std::string> open_file_starts;
  // Runs while a modal window is open (the user's work in it); the window closes after.
  std::function<void(QDialog&)> on_modal;
  // How long a message box stays open (virtual seconds, events processed meanwhile).
  double message_box_seconds = 0;

 private:
  Recorder& log_;
};

class FakeHotKey final : public HotKey {
 public:
  explicit FakeHotKey(Recorder& log) : log_(log) {}
  void Register(int modifiers, int key) override;

 private:
  Recorder& log_;
};

class FakeAutostart final : public Autostart {
 public:
  explicit FakeAutostart(Recorder& log) : log_(log) {}
  std::string Read(const std::string& name) override;
  bool Write(const std::string& name, const std::string& value) override;
  std::map<std::string, std::string> values;

 private:
  Recorder& log_;
};

class FakeLauncher final : public Launcher {
 public:
  explicit FakeLauncher(Recorder& log) : log_(log) {}
  bool StartDetached(const std::string& program, const std::vector<std::string>& args) override;

 private:
  Recorder& log_;
};

class FakeFiles final : public Files {
 public:
  std::string ProgramFolder() override { return program_folder; }
  std::string program_folder = ".";
};

class FakeTerminator final : public Terminator {
 public:
  explicit FakeTerminator(Recorder& log) : log_(log) {}
  [[noreturn]] void Exit(int code) override;

 private:
  Recorder& log_;
};

class FakeTrayIcon final : public TrayIcon {
 public:
  explicit FakeTrayIcon(Recorder& log) : log_(log) {}
  void Set(const QIcon& icon, const QString& tip) override;
  void Remove() override;
  bool Visible() const override { return visible; }
  bool Available() const override { return available; }
  void PopUp(QMenu& menu) override;
  bool visible = false;
  bool available = true;  // a desktop with a notification area
  QString tip;
  QIcon icon;
  QMenu* last_menu = nullptr;

 private:
  Recorder& log_;
};

class FakeTcpServer final : public TcpServer {
 public:
  explicit FakeTcpServer(Recorder& log) : log_(log) {}
  bool Listen(int port) override;
  int Port() const override { return port_; }
  void Send(ClientId client, const std::string& bytes) override;
  std::size_t ClientCount() const override { return clients.size(); }
  // Test driver, to be called from window events (loop.At): a client connects (false, and
  // nothing happens, when the server does not listen), sends one delivery, or closes.
  bool ClientConnects(ClientId client, const std::string& address);
  void ClientSends(ClientId client, const std::string& bytes);
  void ClientCloses(ClientId client);
  // Ports that cannot be listened on.
  std::set<int> refused_ports;
  // Everything sent, per client. A send to a client that is not connected is logged as
  // "drop <id>" and not kept.
  std::map<ClientId, std::vector<std::string>> sent;
  // Connected clients and their addresses.
  std::map<ClientId, std::string> clients;

 private:
  Recorder& log_;
  int port_ = 0;
};

// Answers of the web server, in order. A request with no answer left fails at once.
struct FakeHttpAnswer {
  std::optional<std::string> date;  // the "Date" header; nothing: the response has none
  double seconds = 0;               // how long the answer takes
};

class FakeHttpClient final : public HttpClient {
 public:
  explicit FakeHttpClient(Recorder& log) : log_(log) {}
  // Logs "http GET <address>", holds the virtual clock for the answer's time (at most the
  // limit, after which it gives up), then "http date <value>", "http no date", "http failed"
  // or "http timed out".
  std::optional<std::string> GetDateHeader(const std::string& address, int limit_ms) override;
  std::deque<FakeHttpAnswer> answers;

 private:
  Recorder& log_;
};

// Logs "set-clock <date-time text>" and moves the virtual clock there.
class FakeClockSetter final : public ClockSetter {
 public:
  explicit FakeClockSetter(Recorder& log) : log_(log) {}
  void Set(const QDateTime& local) override;

 private:
  Recorder& log_;
};

struct FakePlatform final : Platform {
  FakePlatform();
  VirtualEventLoop virtual_loop;
  Recorder log{virtual_loop};
  FakeMediaPlayer fake_player{log, virtual_loop};
  FakeMusicControl fake_music{log};
  FakeMixer fake_mixer{log};
  FakeDialogs fake_dialogs{log};
  FakeHotKey fake_hotkey{log};
  FakeAutostart fake_autostart{log};
  FakeLauncher fake_launcher{log};
  FakeFiles fake_files;
  FakeTerminator fake_terminator{log};
  FakeTrayIcon fake_tray{log};
  FakeTcpServer fake_server{log};
  FakeHttpClient fake_http{log};
  FakeClockSetter fake_clock{log};
};

}  // namespace vexo
