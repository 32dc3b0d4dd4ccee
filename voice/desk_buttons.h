#pragma once
// The six desk announcement buttons of the page 呼叫控制 and their lock-out.

class QLineEdit;

namespace vexo {

class MainWindow;

// Chord, the box's clip, lock-out of the six buttons, the clip's length plus 2 s, chord.
void PlayManualAnnouncement(MainWindow& w, QLineEdit* path_box);
void DisableAnnouncementButtons(MainWindow& w);
void EnableAnnouncementButtons(MainWindow& w);
// Tick of 时钟1: counts the lock-out down; the tick that finds it at 0 ends it.
void OnLockOutTimerTick(MainWindow& w);

// Click handlers of the six buttons.
void AnnounceSupervisor(MainWindow& w);
void AnnounceWaiter(MainWindow& w);
void AnnounceNetAdmin(MainWindow& w);
void AnnounceCleaner(MainWindow& w);
void AnnounceBelongings(MainWindow& w);
void AnnounceGuideCustomers(MainWindow& w);

}  // namespace vexo
