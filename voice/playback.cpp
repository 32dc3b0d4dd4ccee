#include "voice/playback.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/widget_text.h"
#include "platform/wait.h"
#include "window/main_window.h"

namespace vexo {

void PlayNoWait(MainWindow& w, const std::string& gbk_path) {
  w.媒体播放1.Open(gbk_path);
  w.媒体播放1.Play();
}

void PlayAndWait(MainWindow& w, const std::string& gbk_path) {
  PlayNoWait(w, gbk_path);
  WaitClipLength(w.媒体播放1.LengthSeconds());
}

void WaitClipLength(int32_t seconds, int64_t extra_microseconds) {
  const int64_t wait = int64_t{seconds} * 1000000 + extra_microseconds;
  WaitMicroseconds(static_cast<int32_t>(std::min<int64_t>(wait, INT32_MAX)));
}

void PlayClosingClip(MainWindow& w, QLineEdit* box) {
  WaitMicroseconds(600000);
  PlayAndWait(w, Text(box));
  MusicPauseChord(w);
}

void MusicPauseChord(MainWindow& w) { w.platform.music->TogglePlayPause(); }

void StopPlayback(MainWindow& w) { w.媒体播放1.Stop(); }

void OnStopButton(MainWindow& w) { StopPlayback(w); }

void OnStopButton2(MainWindow& w) { StopPlayback(w); }

}  // namespace vexo
