#include "callserver/call_handling.h"

#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <string_view>
#include <vector>

#include "callserver/call_server.h"
#include "common/datetime.h"
#include "common/gbk.h"
#include "common/text_number.h"
#include "common/widget_text.h"
#include "platform/wait.h"
#include "voice/playback.h"
#include "voice/seat_speech.h"
#include "window/main_window.h"

namespace vexo {
namespace {

const std::string& ReplyText() {
  // 16 bytes: ASCII colon, seven GBK characters, ASCII exclamation mark; no zero byte after.
  static const std::string text = Gbk(":服务器已经响应!");
  return text;
}

struct RequestKeyword {
  const char* word;
  QLineEdit* Ui::MainWindowForm::*closing_clip_box;
  bool extra_wait;  // 0.4 s after the chord, before a four-byte seat code
};

constexpr RequestKeyword kKeywords[] = {
    {"服务员", &Ui::MainWindowForm::尾句播放服务员, true},
    {"网管", &Ui::MainWindowForm::尾句播放网管, false},
    {"买东西", &Ui::MainWindowForm::客户呼叫购买饮料食品, false},
};

const std::string& KeywordGbk(std::size_t index) {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> gbk;
    for (const RequestKeyword& keyword : kKeywords) gbk.push_back(Gbk(keyword.word));
    return gbk;
  }();
  return words[index];
}

// Calls nest: each spoken call waits, and a call that arrives meanwhile runs inside that wait.
// Past this depth a call is not spoken, so that a client that keeps calling cannot grow the
// stack without end; the calls below it are spoken as ever.
constexpr int kMaxSpokenNesting = 64;
int call_nesting = 0;  // call handlers running now, this one included

struct CallNesting {
  CallNesting() { ++call_nesting; }
  ~CallNesting() { --call_nesting; }
  CallNesting(const CallNesting&) = delete;
  CallNesting& operator=(const CallNesting&) = delete;
  bool TooDeep() const { return call_nesting > kMaxSpokenNesting; }
};

// The call number of a row: calls listed since the program started, this one included. It
// goes on where the list has let its oldest rows go.
constexpr int kCallNumberRole = Qt::UserRole;

qulonglong CallNumber(const QTreeWidgetItem* row) {
  return row ? row->data(0, kCallNumberRole).toULongLong() : 0;
}

}  // namespace

std::string ShownText(const std::string& gbk) {
  if (gbk.size() <= kShownTextBytes) return gbk;
  // Whole characters up to the limit, the last of them no lead byte that starts no code there
  // (before a byte that is no trail, as in 81 FF, or before the limit): the mark's first byte,
  // A1, would be its trail. Every other byte may stand before the mark: the end of a code, a
  // byte that starts none (ASCII, 80, FF), or the digit of a four-byte sequence cut short,
  // which the mark's bytes, no digits, cannot finish.
  std::size_t kept = 0;
  for (std::size_t at = 0, next; (next = at + GbkCharBytes(gbk, at)) <= kShownTextBytes;
       at = next) {
    if (next - at > 1 || !IsGbkLeadByte(gbk[at])) kept = next;
  }
  static const std::string mark = Gbk("…");
  return gbk.substr(0, kept) + mark;
}

std::vector<std::string> ParseClientMessage(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string_view rest(text);
  for (;;) {
    const std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(rest);
      return lines;
    }
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
}

bool CallIntervalGate(MainWindow& w, int row) {
  if (row <= 0) return true;
  QTreeWidget* list = w.ui.用户列表框;
  const auto seconds = SecondsBetween(ToGbk(list->topLevelItem(row - 1)->text(3)),
                                      ToGbk(list->topLevelItem(row)->text(3)));
  if (!seconds) return false;  // the list holds only its own time texts
  const double s = static_cast<double>(*seconds);
  const int32_t m = TextToInt32(Text(w.ui.呼叫相隔时间编辑框));
  return s - static_cast<double>(m) > 0.0000001;
}

void OnServerDataArrived(MainWindow& w, TcpServer::ClientId client, const std::string& address,
                         const std::string& bytes) {
  const CallNesting nesting;
  // Every delivery is answered first, before its content is looked at.
  w.服务器1.Send(client, ReplyText());

  // The bytes are GBK text as they stand (a zero byte stays a byte of the text).
  const std::string& text = bytes;
  // The sender's IP: seats stay connected, and the one that connected last need not be it.
  const std::string ip = address.substr(0, address.find(':'));
  const std::vector<std::string> lines = ParseClientMessage(text);
  // A message of fewer than three lines is listed with the missing cells empty.
  const std::string seat_code = lines.size() > 0 ? lines[0] : std::string();
  const std::string request = lines.size() > 2 ? lines[2] : std::string();

  // The row: seat code, IP, request text, call time; appended whole at the end of the list.
  // Its cells keep the start of a long text; the speech below has the whole of it.
  QTreeWidget* list = w.ui.用户列表框;
  const qulonglong call_number = CallNumber(list->topLevelItem(list->topLevelItemCount() - 1)) + 1;
  auto* item = new QTreeWidgetItem;
  item->setText(0, FromGbk(ShownText(seat_code)));
  item->setText(1, FromGbk(ip));
  item->setText(2, FromGbk(ShownText(request)));
  item->setText(3, FromGbk(w.platform.loop->NowText()));
  item->setData(0, kCallNumberRole, call_number);
  list->addTopLevelItem(item);
  // The oldest row goes; the row before this one stays, so the gate compares as ever.
  if (list->topLevelItemCount() > kKeptRows) delete list->takeTopLevelItem(0);
  const int row = list->topLevelItemCount() - 1;

  static const std::string call_line = Gbk(":客户机发来消息(");
  AppendLogLine(w, call_line + ip + ")");
  static const std::string counter = Gbk("在线机器呼叫次数： ");
  SetStatusPart(w, 0, counter + std::to_string(call_number));
  if (nesting.TooDeep()) return;

  if (!CallIntervalGate(w, row)) return;

  SetText(w.ui.编辑框1, seat_code);
  // Each keyword the request names is announced in turn. Every wait below lets other calls
  // run nested; this call keeps its own seat code and request, and hands its seat code to the
  // seat speech again right before each speech, since a nested call writes 编辑框1 too.
  for (std::size_t k = 0; k < std::size(kKeywords); ++k) {
    if (request.find(KeywordGbk(k)) == std::string::npos) continue;
    QLineEdit* closing_clip = w.ui.*kKeywords[k].closing_clip_box;
    if (seat_code.size() == 4) {
      MusicPauseChord(w);
      if (kKeywords[k].extra_wait) WaitMicroseconds(400000);
      SetText(w.ui.编辑框1, seat_code);
      SpeakFourCharSeat(w);
      PlayClosingClip(w, closing_clip);
    } else if (seat_code.size() == 3) {
      MusicPauseChord(w);
      SetText(w.ui.编辑框1, seat_code);
      SpeakThreeCharSeat(w);
      PlayClosingClip(w, closing_clip);
    }
  }
}

void ShowCallListMenu(MainWindow& w, const QPoint& pos) {
  w.右键菜单.popup(w.ui.用户列表框->viewport()->mapToGlobal(pos));
}

void OnReplyMessageMenu(MainWindow&) {}
void OnDeleteMessageMenu(MainWindow&) {}

}  // namespace vexo
