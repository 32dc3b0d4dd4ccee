#include "voice/seat_speech.h"

#include <QCheckBox>
#include <QLineEdit>
#include <string>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "platform/wait.h"
#include "voice/playback.h"
#include "window/main_window.h"

namespace vexo {
namespace {

constexpr int32_t kClipPause = 600000;      // before each letter, digit, 百 or 十
constexpr int32_t kZoneWordPause = 300000;  // before the zone word 区

// A clip of the library, as the GBK path handed to the player (relative to the current
// directory).
std::string LibraryClip(const std::string& gbk_name) {
  return Gbk("sound/真人语音/") + gbk_name + ".wav";
}

void PauseThenPlay(MainWindow& w, const std::string& gbk_name) {
  WaitMicroseconds(kClipPause);
  PlayNoWait(w, LibraryClip(gbk_name));
}

// Character k (from 1) of the seat code: the single byte there, or the empty text past the end.
std::string CharAt(const std::string& code, std::size_t k) {
  return k <= code.size() ? code.substr(k - 1, 1) : std::string();
}

bool IsNonZeroDigit(const std::string& c) { return c.size() == 1 && c[0] >= '1' && c[0] <= '9'; }

// The check boxes are read at each test that names them: a change made while the speech runs
// counts from the next test on.
bool HundredsAndTensWords(MainWindow& w) { return w.ui.百拾位选择框->isChecked(); }

// Lead-in, first sentence, zone letter and zone word: the part both routines share.
void SpeakSeatOpening(MainWindow& w, const std::string& zone) {
  PlayAndWait(w, Text(w.ui.前置播音));
  PlayAndWait(w, Text(w.ui.首句播放));
  if (zone.size() == 1) {
    const char c = zone[0];
    if (c >= 'A' && c <= 'Z') PauseThenPlay(w, std::string(1, c));
    if (c >= 'a' && c <= 'z') PauseThenPlay(w, std::string(1, static_cast<char>(c - 'a' + 'A')));
  }
  if (w.ui.分区的发音选择框->isChecked()) {
    WaitMicroseconds(kZoneWordPause);
    PlayNoWait(w, LibraryClip(Gbk("区")));
  }
}

// The position with a place word (百 after hundreds, 十 after tens); `zero_spoken_when_checked`
// tells whether a "0" here is spoken with the words on (only the tens zero between two other
// non-zero characters of a four-character code is).
void SpeakPlace(MainWindow& w, const std::string& c, const char* place_word,
                bool zero_spoken_when_checked) {
  if (c == "0") {
    if (!HundredsAndTensWords(w) || zero_spoken_when_checked) PauseThenPlay(w, "0");
  }
  if (IsNonZeroDigit(c)) PauseThenPlay(w, c);
  if (HundredsAndTensWords(w) && c != "0") PauseThenPlay(w, Gbk(place_word));
}

void SpeakUnits(MainWindow& w, const std::string& c) {
  if (c == "0" && !HundredsAndTensWords(w)) PauseThenPlay(w, "0");
  if (IsNonZeroDigit(c)) PauseThenPlay(w, c);
}

}  // namespace

void SpeakFourCharSeat(MainWindow& w) {
  const std::string code = Text(w.ui.编辑框1);
  const std::string zone = CharAt(code, 1), hundreds = CharAt(code, 2), tens = CharAt(code, 3),
                    units = CharAt(code, 4);
  SpeakSeatOpening(w, zone);
  SpeakPlace(w, hundreds, "百", false);
  SpeakPlace(w, tens, "十", hundreds != "0" && units != "0");
  SpeakUnits(w, units);
}

void SpeakThreeCharSeat(MainWindow& w) {
  const std::string code = Text(w.ui.编辑框1);
  const std::string zone = CharAt(code, 1), tens = CharAt(code, 2), units = CharAt(code, 3);
  SpeakSeatOpening(w, zone);
  SpeakPlace(w, tens, "十", false);
  SpeakUnits(w, units);
}

void OnTestSpeechButton(MainWindow& w) { SpeakFourCharSeat(w); }

}  // namespace vexo
