/*
 * Implements the recording fakes. Each call appends a line to the shared Recorder, stamped with
 * the virtual loop's time, and keeps its state in public fields that tests set beforehand and
 * inspect afterwards. Fakes that take time do so on the VirtualEventLoop: the media player
 * schedules its clip's end, message boxes wait with nested dispatch, and the HTTP client holds the
 * clock without dispatching. The TCP server's driver methods call the handlers that the code under
 * test installed.
 */
#include "platform/fake/fake_platform.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <cmath>
#include <cstdio>

#include "common/datetime.h"
#include "common/gbk.h"

namespace vexo {

std::vector<std::string> Recorder::Whats(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    // An entry matches when its text starts with prefix (rfind at position 0), so an empty prefix
    // matches every entry.
    if (e.what.rfind(prefix, 0) == 0) out.push_back(e.what);
  }
  return out;
}

std::vector<std::string> Recorder::Timeline(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (e.what.rfind(prefix, 0) != 0) continue;
    char t[32];
    // Microseconds become seconds with one decimal, so an entry at 2500000 us yields "2.5 open
    // a.wav".
    std::snprintf(t, sizeof t, "%.1f ", static_cast<double>(e.us) / 1e6);
    out.push_back(t + e.what);
  }
  return out;
}

std::size_t Recorder::Count(const std::string& what) const {
  std::size_t n = 0;
  // Counts exact matches only, unlike the prefix filters above.
  for (const auto& e : entries) n += e.what == what;
  return n;
}

void FakeMediaPlayer::Open(const std::string& gbk_path) {
  log_.Add("open " + gbk_path);
  playing = false;
  // Clearing end_ makes the end scheduled by an earlier Play find a different end_ and do nothing.
  end_.reset();
  if (gbk_path.empty() || missing.count(gbk_path)) {
    open_path.reset();
  } else {
    open_path = gbk_path;
  }
}

std::shared_ptr<const ClipEnd> FakeMediaPlayer::Play() {
  log_.Add("play");
  // Each play gets a fresh ClipEnd even when nothing is open; then it is returned at once and no
  // end is scheduled for it.
  playing = open_path.has_value();
  end_ = std::make_shared<ClipEnd>();
  if (!playing) return end_;
  auto it = sounds.find(*open_path);
  // The sound length comes from sounds, else from the reported length, so a test can end a clip
  // earlier or later than LengthSeconds says.
  const double seconds = it == sounds.end() ? LengthSeconds() : it->second;
  // Only a weak reference is captured, so Stop, Open or a newer Play, which drop or replace end_,
  // turn this end into a no-op.
  std::weak_ptr<ClipEnd> sounding = end_;
  loop_.After(seconds, [this, sounding, seconds] {
    const auto end = sounding.lock();
    if (!end || end != end_) return;  // stopped or replaced before its end
    // Rounds up to whole seconds with a little slack against floating error: 2.3 gives 3, while
    // 2.0 and 2.0000001 give 2.
    end->sound_seconds = static_cast<int32_t>(std::ceil(seconds - 1e-6));
    playing = false;
    end_.reset();
  });
  return end_;
}

int32_t FakeMediaPlayer::LengthSeconds() {
  if (!open_path) return 0;
  auto it = lengths.find(*open_path);
  return it == lengths.end() ? default_length : it->second;
}

void FakeMediaPlayer::Stop() {
  log_.Add("stop");
  playing = false;
  end_.reset();
}

bool FakeMixer::SelectSpeakers() {
  selected = available;
  return available;
}

bool FakeMixer::GetVolume(long& l, long& r) {
  // An unavailable mixer fails each query and leaves the outputs untouched.
  if (!available) return false;
  l = left;
  r = right;
  return true;
}

bool FakeMixer::GetMaximum(long& m) {
  if (!available) return false;
  m = maximum;
  return true;
}

bool FakeMixer::SetVolume(long l, long r) {
  if (!available) return false;
  left = l;
  right = r;
  log_.Add("volume " + std::to_string(l) + " " + std::to_string(r));
  return true;
}

void FakeDialogs::MessageBox(QWidget*, const std::string& text, const std::string& title) {
  log_.Add("message " + text + (title.empty() ? "" : " | " + title));
  // The box stays open for message_box_seconds of virtual time, rounded to microseconds (1.5 gives
  // 1500000), inside a nested wait, so timers and posted handlers run before "message closed".
  if (message_box_seconds > 0) {
    log_.loop.Wait(static_cast<int32_t>(std::llround(message_box_seconds * 1e6)));
  }
  log_.Add("message closed");
}

std::optional<std::string> FakeDialogs::OpenFile(QWidget*, const std::string& start_path) {
  open_file_starts.push_back(start_path);
  std::optional<std::string> answer;
  // Answers are taken front first; a queued empty optional cancels just as an empty queue does.
  if (!open_file_answers.empty()) {
    answer = open_file_answers.front();
    open_file_answers.pop_front();
  }
  log_.Add("open-file " + answer.value_or("(cancelled)"));
  return answer;
}

std::optional<std::string> FakeDialogs::BrowseFolder(QWidget*, const std::string& title) {
  std::optional<std::string> answer;
  if (!folder_answers.empty()) {
    answer = folder_answers.front();
    folder_answers.pop_front();
  }
  log_.Add("folder [" + title + "] " + answer.value_or("(cancelled)"));
  return answer;
}

void FakeDialogs::RunModal(QDialog& dialog) {
  log_.Add("modal " + ToGbk(dialog.windowTitle()));
  // on_modal runs synchronously inside the call, standing for the user's work in the dialog.
  if (on_modal) on_modal(dialog);
}

void FakeHotKey::Register(int modifiers, int key) {
  log_.Add("hotkey " + std::to_string(modifiers) + " " + std::to_string(key));
}

std::string FakeAutostart::Read(const std::string& name) {
  auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}

bool FakeAutostart::Write(const std::string& name, const std::string& value) {
  log_.Add("autostart " + name + " = " + value);
  values[name] = value;
  return true;
}

bool FakeLauncher::StartDetached(const std::string& program, const std::vector<std::string>& args) {
  std::string line = "start " + program;
  for (const auto& a : args) line += " " + a;
  log_.Add(line);
  return true;
}

void FakeTerminator::Exit(int code) {
  log_.Add("exit " + std::to_string(code));
  // Throwing keeps the noreturn contract while letting a test catch the exit code.
  throw ProgramExit{code};
}

void FakeTrayIcon::Set(const QIcon& i, const QString& t) {
  icon = i;
  tip = t;
  visible = true;
  log_.Add("tray set " + ToGbk(t));
}

void FakeTrayIcon::Remove() {
  visible = false;
  icon = QIcon();
  tip.clear();
  log_.Add("tray removed");
}

void FakeTrayIcon::PopUp(QMenu& menu) {
  last_menu = &menu;
  std::string line = "popup " + ToGbk(menu.title()) + ":";
  // Separators show as " |" and actions as bracketed text, as in "popup Menu: [Open] | [Quit]".
  for (QAction* a : menu.actions()) line += a->isSeparator() ? " |" : " [" + ToGbk(a->text()) + "]";
  log_.Add(line);
}

bool FakeTcpServer::Listen(int port) {
  log_.Add("listen " + std::to_string(port));
  // A port outside 1 to 65535 or in refused_ports stops listening: port 0 means not listening, and
  // connected clients are dropped.
  if (port <= 0 || port > 65535 || refused_ports.count(port)) {
    port_ = 0;
    clients.clear();
    return false;
  }
  port_ = port;
  return true;
}

void FakeTcpServer::Send(ClientId client, const std::string& bytes) {
  if (!clients.count(client)) {
    log_.Add("drop " + std::to_string(client));
    return;
  }
  log_.Add("send " + std::to_string(client) + " " + bytes);
  sent[client].push_back(bytes);
}

bool FakeTcpServer::ClientConnects(ClientId client, const std::string& address) {
  if (port_ == 0) return false;
  // The client is registered before on_connected runs, so the handler can already send to it.
  clients[client] = address;
  if (on_connected) on_connected(client, address);
  return true;
}

void FakeTcpServer::ClientSends(ClientId client, const std::string& bytes) {
  auto it = clients.find(client);
  if (it == clients.end()) return;
  // The address is copied because the handler may close the client and erase the map entry.
  const std::string address = it->second;
  if (on_data) on_data(client, address, bytes);
}

void FakeTcpServer::ClientCloses(ClientId client) { clients.erase(client); }

std::optional<std::string> FakeHttpClient::GetDateHeader(const std::string& address, int limit_ms) {
  log_.Add("http GET " + address);
  if (answers.empty()) {
    log_.Add("http failed");
    return std::nullopt;
  }
  const FakeHttpAnswer answer = answers.front();
  answers.pop_front();
  // Only an answer strictly longer than the limit times out: 2.5 s against 2000 ms holds 2 s and
  // fails, while 2.0 s succeeds.
  const int64_t takes = std::llround(answer.seconds * 1e6);
  if (takes > limit_ms * 1000LL) {
    log_.loop.Hold(limit_ms * 1000LL);
    log_.Add("http timed out");
    return std::nullopt;
  }
  log_.loop.Hold(takes);
  log_.Add(answer.date ? "http date " + *answer.date : "http no date");
  return answer.date;
}

void FakeClockSetter::Set(const QDateTime& local) {
  log_.Add("set-clock " + DateTimeText(local));
  log_.loop.SetNow(local);
}

FakePlatform::FakePlatform() {
  loop = &virtual_loop;
  player = &fake_player;
  music = &fake_music;
  mixer = &fake_mixer;
  dialogs = &fake_dialogs;
  hotkey = &fake_hotkey;
  autostart = &fake_autostart;
  launcher = &fake_launcher;
  files = &fake_files;
  terminator = &fake_terminator;
  tray = &fake_tray;
  server = &fake_server;
  http = &fake_http;
  clock = &fake_clock;
}

}  // namespace vexo
