#pragma once

namespace vexo {

class MainWindow;

// Speak the seat code in the hidden box 编辑框1 (four or three bytes of it).
void SpeakFourCharSeat(MainWindow& w);
void SpeakThreeCharSeat(MainWindow& w);
void OnTestSpeechButton(MainWindow& w);

}  // namespace vexo
