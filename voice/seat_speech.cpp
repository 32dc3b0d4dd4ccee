#include "voice/seat_speech.h"

#include "app/main_window.h"

namespace vexo {

void SpeakFourCharSeat(MainWindow&) {}
void SpeakThreeCharSeat(MainWindow&) {}
void OnTestSpeechButton(MainWindow&) {}

}  // namespace vexo
