/*
 * Plays a desk announcement between two toggles of the music player and locks the six announcement
 * buttons while it runs. PlayManualAnnouncement disables the buttons, sets 时钟1 to one-second ticks
 * and LockOutCountdown to 3, then waits out the clip. OnLockOutTimerTick, fed by 时钟1, counts that
 * shared value down and then re-enables the buttons.
 */
#include "voice/desk_buttons.h"

#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "common/widget_text.h"
#include "voice/playback.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// With 3, the ticks take the count 3→2→1→0, and the fourth tick, finding 0, ends the lock-out.
constexpr int32_t kLockOutTicks = 3;
constexpr int kLockOutTickMs = 1000;
// 2,000,000 µs is 2 s added after the clip, before the second chord.
constexpr int64_t kAfterClipUs = 2000000;

// The six buttons in their fixed order, top to bottom.
std::array<QPushButton*, 6> AnnouncementButtons(MainWindow& w) {
  return {w.ui.请主管到服务台,   w.ui.请服务员到服务台, w.ui.请网管到服务台,
          w.ui.请清洁工到服务台, w.ui.保管好个人物品,   w.ui.提醒引导客户上网};
}

}  // namespace

// The first chord pauses the music before the clip starts; the second, after the wait, toggles it
// back on.
void PlayManualAnnouncement(MainWindow& w, QLineEdit* path_box) {
  MusicPauseChord(w);
  const auto end = PlayNoWait(w, Text(path_box));
  DisableAnnouncementButtons(w);
  w.时钟1->SetInterval(kLockOutTickMs);
  w.LockOutCountdown = kLockOutTicks;
  WaitClipLength(w, end, kAfterClipUs);
  MusicPauseChord(w);
}

void DisableAnnouncementButtons(MainWindow& w) {
  for (QPushButton* b : AnnouncementButtons(w)) b->setEnabled(false);
}

void EnableAnnouncementButtons(MainWindow& w) {
  for (QPushButton* b : AnnouncementButtons(w)) b->setEnabled(true);
}

void OnLockOutTimerTick(MainWindow& w) {
  if (w.LockOutCountdown > 0) {
    --w.LockOutCountdown;
    return;
  }
  w.时钟1->SetInterval(0);
  EnableAnnouncementButtons(w);
}

void AnnounceSupervisor(MainWindow& w) { PlayManualAnnouncement(w, w.ui.请主管到服务台框); }
void AnnounceWaiter(MainWindow& w) { PlayManualAnnouncement(w, w.ui.请服务员到服务台框); }
void AnnounceNetAdmin(MainWindow& w) { PlayManualAnnouncement(w, w.ui.请网管到服务台框); }
void AnnounceCleaner(MainWindow& w) { PlayManualAnnouncement(w, w.ui.请清洁工到服务台框); }
void AnnounceBelongings(MainWindow& w) { PlayManualAnnouncement(w, w.ui.保管好个人物品框); }
void AnnounceGuideCustomers(MainWindow& w) { PlayManualAnnouncement(w, w.ui.提醒引导顾客上网框); }

}  // namespace vexo
