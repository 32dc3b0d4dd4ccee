#include "callserver/log_box.h"

#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "common/gbk.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// A triple click on the log box selects the line under the pointer with its line break, also
// where the lines of a pass share a paragraph; the box alone would select the whole paragraph.
class LogLineTripleClick final : public QObject {
 public:
  explicit LogLineTripleClick(QPlainTextEdit* box) : QObject(box->viewport()), box_(box) {
    box->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseButtonPress) {
      return false;
    }
    const auto* e = static_cast<QMouseEvent*>(event);
    const QPoint at = e->position().toPoint();
    if (event->type() == QEvent::MouseButtonDblClick) {
      if (e->button() == Qt::LeftButton) {
        double_click_.start();
        double_click_at_ = at;
      }
      return false;
    }
    const bool triple =
        e->button() == Qt::LeftButton && double_click_.isValid() &&
        double_click_.elapsed() < QApplication::doubleClickInterval() &&
        (at - double_click_at_).manhattanLength() < QApplication::startDragDistance();
    double_click_.invalidate();
    if (!triple) return false;
    SelectLineAt(box_->cursorForPosition(at));
    return true;
  }

 private:
  void SelectLineAt(const QTextCursor& at) {
    const QTextBlock block = at.block();
    const QString text = block.text();
    const int offset = at.positionInBlock();
    const int start =
        offset == 0 ? 0 : static_cast<int>(text.lastIndexOf(QChar::LineSeparator, offset - 1)) + 1;
    const int end = static_cast<int>(text.indexOf(QChar::LineSeparator, offset));
    QTextCursor line(block);
    line.setPosition(block.position() + start);
    if (end < 0) {
      line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      line.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
      line.setPosition(block.position() + end + 1, QTextCursor::KeepAnchor);
    }
    box_->setTextCursor(line);
  }

  QPlainTextEdit* box_;
  QElapsedTimer double_click_;
  QPoint double_click_at_;
};

// Each paragraph of the log box knows its number of lines (its user state); this one, made
// with the box's text document, knows them all.
class LogLineCount final : public QObject {
 public:
  explicit LogLineCount(QTextDocument* log) : QObject(log) {}
  static LogLineCount& Of(QTextDocument* log) {
    for (QObject* child : log->children()) {
      if (auto* count = dynamic_cast<LogLineCount*>(child)) return *count;
    }
    return *new LogLineCount(log);
  }
  int lines = 0;
  QTextCursor start;  // where the oldest lines go (the box's clear() leaves it null)
};

// The box keeps its most recent kKeptLogLines lines: the oldest go, whole paragraphs first, then
// the first lines of the paragraph where the kept ones begin.
void DropOldestLogLines(QTextDocument* log, LogLineCount& count) {
  QTextCursor& cursor = count.start;
  int& lines = count.lines;
  if (lines <= kKeptLogLines) return;
  if (cursor.isNull()) cursor = QTextCursor(log);
  cursor.beginEditBlock();
  while (lines > kKeptLogLines) {
    const QTextBlock first = log->begin();
    const int excess = lines - kKeptLogLines;
    const int in_first = std::max(first.userState(), 1);
    cursor.setPosition(first.position());
    if (in_first <= excess) {
      // The next paragraph takes the first one's place, and its count is kept.
      const int in_next = first.next().userState();
      cursor.setPosition(first.next().position(), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      log->begin().setUserState(in_next);
      lines -= in_first;
    } else {
      const QString text = first.text();
      qsizetype end = -1;
      for (int k = 0; k < excess; ++k) end = text.indexOf(QChar::LineSeparator, end + 1);
      cursor.setPosition(first.position() + static_cast<int>(end) + 1, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      log->begin().setUserState(in_first - excess);
      lines -= excess;
    }
  }
  cursor.endEditBlock();
}

}  // namespace

void SetUpLogBox(QPlainTextEdit* box) {
  new LogLineTripleClick(box);
  // The box's text document keeps all its text in one buffer and its paragraphs and pieces in
  // two arrays, MBs each after a day's calls, as the call list its rows; each grows by
  // doubling. glibc gives a block a mapping of its own only from its mmap threshold up, and it
  // raises that threshold to the largest mapped block freed so far (what start-up happened to
  // free differs from run to run). A block below the threshold that grows is copied into fresh
  // memory, every page of which the system has to supply: a step of 512 KB, 1 MB or 2 MB held
  // the window thread, and with it every call in flight, for 2-6 ms on a quiet machine and 14 ms
  // and more on a busy one. With the threshold fixed, large
  // blocks always have mappings of their own, which grow in place by remapping.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void AppendLogLine(MainWindow& w, const std::string& gbk_event_text) {
  // Calls come in bursts; the box takes what a pass of window events logged in one insert,
  // before anything paints or reads it. The lines of a pass share one paragraph of the box,
  // each on a line of its own: a paragraph per line costs the text document far more than the
  // line itself (with the document's own limit on paragraphs, 1.5x the window thread's
  // instructions per call in 200-client bursts, 3x once 50,000 lines are kept, and half the
  // calls a second). The box reads and copies them as lines all the same.
  const bool first_of_pass = w.log_pending.isEmpty();
  if (!first_of_pass) w.log_pending += QChar::LineSeparator;
  w.log_pending += FromGbk(w.platform.loop->NowText() + gbk_event_text);
  if (first_of_pass) {
    w.platform.loop->Post([box = QPointer<QPlainTextEdit>(w.ui.状态编辑框), &w] {
      if (box) FlushLog(w);
    });
  }
}

void FlushLog(MainWindow& w) {
  if (w.log_pending.isEmpty()) return;
  const int new_lines = static_cast<int>(w.log_pending.count(QChar::LineSeparator)) + 1;
  // Every line ends with CR LF, which the box shows as a line break; the pass's last one ends
  // its paragraph.
  w.log_pending += QLatin1Char('\n');
  // One cursor serves every insert (a new one each time costs more than the insert), and it
  // is placed inside the edit block: a cursor moved outside one lays out its line to find its
  // place on screen. The box lays the lines out when the block ends.
  QTextDocument* log = w.ui.状态编辑框->document();
  LogLineCount& count = LogLineCount::Of(log);
  if (log->isEmpty()) count.lines = 0;  // emptied since
  if (w.log_end.isNull() || w.log_end.document() != log) w.log_end = QTextCursor(log);
  w.log_end.beginEditBlock();
  w.log_end.setPosition(log->characterCount() - 1);
  w.log_end.insertText(w.log_pending);
  w.log_end.endEditBlock();
  w.log_pending.clear();
  log->lastBlock().previous().setUserState(new_lines);
  count.lines += new_lines;
  // Apart from the insert, so that the box lays out again only what changed at either end.
  DropOldestLogLines(log, count);
}

}  // namespace vexo
