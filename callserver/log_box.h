#pragma once
// The on-screen log 状态编辑框: one line per event, the lines of one pass of window events
// entering together, the most recent kKeptLogLines kept.
#include <string>

class QPlainTextEdit;

namespace vexo {

class MainWindow;

// The log box keeps its most recent lines, this many; the oldest go.
constexpr int kKeptLogLines = 50000;
// Appends one log line to 状态编辑框: the current date-time text, the event text (GBK, it
// begins with ":"), CR LF. The lines of one pass of window events enter the box together, at
// the end of the pass (before the box is painted); FlushLog puts them there at once.
void AppendLogLine(MainWindow& w, const std::string& gbk_event_text);
void FlushLog(MainWindow& w);
// Sets up the log box for the window's lifetime: a triple click selects one line, as where
// each line is a paragraph; its growing text is never copied whole (log_box.cpp).
void SetUpLogBox(QPlainTextEdit* box);

}  // namespace vexo
