#pragma once
// Browse and test-play buttons beside the thirteen clip boxes.

class QLineEdit;

namespace vexo {

class MainWindow;

// Plays the clip the box names at once: no chord, no wait, no lock-out.
void TestPlayClip(MainWindow& w, QLineEdit* box);
// Fills the box from the shared open-file dialog 通用对话框1, which starts where it was left.
// A cancelled dialog leaves the box as it was.
void BrowseClipFile(MainWindow& w, QLineEdit* box);

// Click handlers, one per button.
void BrowseSupervisorClip(MainWindow& w);
void BrowseWaiterClip(MainWindow& w);
void BrowseNetAdminClip(MainWindow& w);
void BrowseCleanerClip(MainWindow& w);
void BrowseBelongingsClip(MainWindow& w);
void BrowseGuideCustomersClip(MainWindow& w);
void BrowseFirstSentenceClip(MainWindow& w);
void BrowseNetAdminClosingClip(MainWindow& w);
void BrowseWaiterClosingClip(MainWindow& w);
void BrowsePurchaseClosingClip(MainWindow& w);
void BrowseLeadInClip(MainWindow& w);
void BrowseScheduleLeadInClip(MainWindow& w);
void BrowseScheduleEntryClip(MainWindow& w);

void TestPlaySupervisorClip(MainWindow& w);
void TestPlayWaiterClip(MainWindow& w);
void TestPlayNetAdminClip(MainWindow& w);
void TestPlayCleanerClip(MainWindow& w);
void TestPlayBelongingsClip(MainWindow& w);
void TestPlayGuideCustomersClip(MainWindow& w);
void TestPlayFirstSentenceClip(MainWindow& w);
void TestPlayNetAdminClosingClip(MainWindow& w);
void TestPlayWaiterClosingClip(MainWindow& w);
void TestPlayPurchaseClosingClip(MainWindow& w);
void TestPlayLeadInClip(MainWindow& w);
void TestPlayScheduleLeadInClip(MainWindow& w);
void TestPlayScheduleEntryClip(MainWindow& w);

}  // namespace vexo
