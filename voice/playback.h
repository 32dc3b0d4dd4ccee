#pragma once
// The playback operations every announcement is made of. All run on the window thread and
// report nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media_player.h"

class QLineEdit;

namespace vexo {

class MainWindow;

// Opens the clip (cutting off what was playing) and starts it; returns at once, with what learns
// how this play ends.
std::shared_ptr<const ClipEnd> PlayNoWait(MainWindow& w, const std::string& gbk_path);
// PlayNoWait, then waits the clip's length in whole seconds.
void PlayAndWait(MainWindow& w, const std::string& gbk_path);
// Waits the open clip's length in whole seconds plus `extra_microseconds`; once the play `end`
// tells of has ended by itself, the whole seconds of its sound instead, when they are fewer. A
// wait beyond the 32-bit count of microseconds waits the longest wait there is.
void WaitClipLength(MainWindow& w, const std::shared_ptr<const ClipEnd>& end,
                    int64_t extra_microseconds = 0);
// 0.6 s pause, then PlayAndWait of the box's text (read after the pause), then the chord.
void PlayClosingClip(MainWindow& w, QLineEdit* box);
// Toggles the café's music player (the Ctrl+Alt+F5 chord of the desk).
void MusicPauseChord(MainWindow& w);
// Stops the clip that is playing; nothing resumes it.
void StopPlayback(MainWindow& w);
// Click handlers of the stop buttons 暂停播放 and 暂停播放2 (暂停播放1 runs StopPlayback).
void OnStopButton(MainWindow& w);
void OnStopButton2(MainWindow& w);

}  // namespace vexo
