/*
 * Gives each of the thirteen clip path boxes a browse handler and a test-play handler. Every
 * handler is a one-line wrapper that names its box and calls BrowseClipFile or TestPlayClip. All
 * the browse handlers share the one dialog state in 通用对话框1, so a browse starts at whichever file
 * was last chosen for any box. A test play goes through PlayNoWait, which opens the clip in 媒体播放1
 * and cuts off whatever was playing there, an announcement included.
 */
#include "voice/clip_buttons.h"

#include <QLineEdit>

#include "common/widget_text.h"
#include "voice/playback.h"
#include "window/main_window.h"

namespace vexo {

// The path is read at the moment of the click. The returned ClipEnd is dropped because nothing
// waits on this play.
void TestPlayClip(MainWindow& w, QLineEdit* box) { PlayNoWait(w, Text(box)); }

void BrowseClipFile(MainWindow& w, QLineEdit* box) {
  const auto chosen = w.platform.dialogs->OpenFile(&w, w.通用对话框1.file_name);
  // A cancel keeps the box: writing the dialog's last file name would put another box's clip
  // (or nothing) in place of this one's.
  if (!chosen) return;
  // Stored before the box is written, so the next browse from any box opens here.
  w.通用对话框1.file_name = *chosen;
  SetText(box, *chosen);
}

void BrowseSupervisorClip(MainWindow& w) { BrowseClipFile(w, w.ui.请主管到服务台框); }
void BrowseWaiterClip(MainWindow& w) { BrowseClipFile(w, w.ui.请服务员到服务台框); }
void BrowseNetAdminClip(MainWindow& w) { BrowseClipFile(w, w.ui.请网管到服务台框); }
void BrowseCleanerClip(MainWindow& w) { BrowseClipFile(w, w.ui.请清洁工到服务台框); }
void BrowseBelongingsClip(MainWindow& w) { BrowseClipFile(w, w.ui.保管好个人物品框); }
void BrowseGuideCustomersClip(MainWindow& w) { BrowseClipFile(w, w.ui.提醒引导顾客上网框); }
// 首句播放 is also read by the seat speech each time it runs, so a new file here changes the next
// spoken seat.
void BrowseFirstSentenceClip(MainWindow& w) { BrowseClipFile(w, w.ui.首句播放); }
void BrowseNetAdminClosingClip(MainWindow& w) { BrowseClipFile(w, w.ui.尾句播放网管); }
void BrowseWaiterClosingClip(MainWindow& w) { BrowseClipFile(w, w.ui.尾句播放服务员); }
void BrowsePurchaseClosingClip(MainWindow& w) { BrowseClipFile(w, w.ui.客户呼叫购买饮料食品); }
void BrowseLeadInClip(MainWindow& w) { BrowseClipFile(w, w.ui.前置播音); }
void BrowseScheduleLeadInClip(MainWindow& w) { BrowseClipFile(w, w.ui.定时播放前置播音); }
void BrowseScheduleEntryClip(MainWindow& w) { BrowseClipFile(w, w.ui.定时地址编辑框); }

void TestPlaySupervisorClip(MainWindow& w) { TestPlayClip(w, w.ui.请主管到服务台框); }
void TestPlayWaiterClip(MainWindow& w) { TestPlayClip(w, w.ui.请服务员到服务台框); }
void TestPlayNetAdminClip(MainWindow& w) { TestPlayClip(w, w.ui.请网管到服务台框); }
void TestPlayCleanerClip(MainWindow& w) { TestPlayClip(w, w.ui.请清洁工到服务台框); }
void TestPlayBelongingsClip(MainWindow& w) { TestPlayClip(w, w.ui.保管好个人物品框); }
void TestPlayGuideCustomersClip(MainWindow& w) { TestPlayClip(w, w.ui.提醒引导顾客上网框); }
void TestPlayFirstSentenceClip(MainWindow& w) { TestPlayClip(w, w.ui.首句播放); }
void TestPlayNetAdminClosingClip(MainWindow& w) { TestPlayClip(w, w.ui.尾句播放网管); }
void TestPlayWaiterClosingClip(MainWindow& w) { TestPlayClip(w, w.ui.尾句播放服务员); }
void TestPlayPurchaseClosingClip(MainWindow& w) { TestPlayClip(w, w.ui.客户呼叫购买饮料食品); }
void TestPlayLeadInClip(MainWindow& w) { TestPlayClip(w, w.ui.前置播音); }
void TestPlayScheduleLeadInClip(MainWindow& w) { TestPlayClip(w, w.ui.定时播放前置播音); }
void TestPlayScheduleEntryClip(MainWindow& w) { TestPlayClip(w, w.ui.定时地址编辑框); }

}  // namespace vexo
