#include "voice/playback.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/widget_text.h"
#include "platform/wait.h"
#include "window/main_window.h"

namespace vexo {

std::shared_ptr<const ClipEnd> PlayNoWait(MainWindow& w, const std::string& gbk_path) {
  w.媒体播放1.Open(gbk_path);
  return w.媒体播放1.Play();
}

void PlayAndWait(MainWindow& w, const std::string& gbk_path) {
  WaitClipLength(w, PlayNoWait(w, gbk_path));
}

void WaitClipLength(MainWindow& w, const std::shared_ptr<const ClipEnd>& end,
                    int64_t extra_microseconds) {
  const auto wait = [extra_microseconds](int32_t seconds) {
    return std::min<int64_t>(int64_t{seconds} * 1000000 + extra_microseconds, INT32_MAX);
  };
  const int64_t length = wait(w.媒体播放1.LengthSeconds());
  // A header may claim more sound than its clip holds: once the clip has played to its end, the
  // wait lasts as long as its sound. A clip that another one cut off keeps the wait it had.
  WaitMicroseconds(static_cast<int32_t>(length), [&] {
    return end->sound_seconds ? std::min(length, wait(*end->sound_seconds)) : length;
  });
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
