/*
 * Connects the voice buttons of the main window's form, and the master volume slider, to handlers
 * that take the window. OnClick wraps each plain function in a lambda and makes the window the
 * connection's context object, so Qt drops every connection when the window is destroyed.
 * BindVoice is meant to run once, after the form exists. A second run would connect each button
 * again, and each click would then run its handler twice.
 */
#include "voice/bindings.h"

#include <QAbstractButton>
#include <QSlider>

#include "voice/clip_buttons.h"
#include "voice/desk_buttons.h"
#include "voice/playback.h"
#include "voice/seat_speech.h"
#include "voice/volume.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// Capturing w by reference holds for the connection's whole life, because w is also its context
// and the connection cannot outlive it.
void OnClick(MainWindow& w, QAbstractButton* button, void (*handler)(MainWindow&)) {
  QObject::connect(button, &QAbstractButton::clicked, &w, [&w, handler] { handler(w); });
}

}  // namespace

void BindVoice(MainWindow& w) {
  auto& ui = w.ui;

  OnClick(w, ui.暂停播放, OnStopButton);
  // All three stop buttons end in StopPlayback; only this one reaches it directly rather than
  // through a wrapper.
  OnClick(w, ui.暂停播放1, StopPlayback);
  OnClick(w, ui.暂停播放2, OnStopButton2);

  // The test button speaks the four-character seat code held in 编辑框1.
  OnClick(w, ui.按钮11, OnTestSpeechButton);

  OnClick(w, ui.请主管到服务台, AnnounceSupervisor);
  OnClick(w, ui.请服务员到服务台, AnnounceWaiter);
  OnClick(w, ui.请网管到服务台, AnnounceNetAdmin);
  OnClick(w, ui.请清洁工到服务台, AnnounceCleaner);
  OnClick(w, ui.保管好个人物品, AnnounceBelongings);
  OnClick(w, ui.提醒引导客户上网, AnnounceGuideCustomers);

  OnClick(w, ui.按钮4, BrowseSupervisorClip);
  OnClick(w, ui.按钮3, BrowseWaiterClip);
  OnClick(w, ui.按钮6, BrowseNetAdminClip);
  OnClick(w, ui.按钮7, BrowseCleanerClip);
  OnClick(w, ui.按钮8, BrowseBelongingsClip);
  OnClick(w, ui.按钮9, BrowseGuideCustomersClip);
  OnClick(w, ui.按钮13, BrowseFirstSentenceClip);
  OnClick(w, ui.按钮14, BrowseNetAdminClosingClip);
  OnClick(w, ui.按钮15, BrowseWaiterClosingClip);
  OnClick(w, ui.按钮16, BrowsePurchaseClosingClip);
  OnClick(w, ui.按钮17, BrowseLeadInClip);
  OnClick(w, ui.按钮18, BrowseScheduleLeadInClip);
  OnClick(w, ui.按钮12, BrowseScheduleEntryClip);

  OnClick(w, ui.试播, TestPlaySupervisorClip);
  OnClick(w, ui.试播1, TestPlayWaiterClip);
  OnClick(w, ui.试播2, TestPlayNetAdminClip);
  OnClick(w, ui.试播3, TestPlayCleanerClip);
  OnClick(w, ui.试播4, TestPlayBelongingsClip);
  OnClick(w, ui.试播5, TestPlayGuideCustomersClip);
  OnClick(w, ui.试播6, TestPlayFirstSentenceClip);
  OnClick(w, ui.试播7, TestPlayNetAdminClosingClip);
  OnClick(w, ui.试播8, TestPlayWaiterClosingClip);
  OnClick(w, ui.试播9, TestPlayPurchaseClosingClip);
  OnClick(w, ui.试播10, TestPlayLeadInClip);
  OnClick(w, ui.试播11, TestPlayScheduleLeadInClip);
  OnClick(w, ui.试播12, TestPlayScheduleEntryClip);

  // The volume follows the slider while it is dragged, not only when it is released.
  QObject::connect(ui.主音量左右, &QSlider::valueChanged, &w, [&w] { SetVolumeFromSlider(w); });
}

}  // namespace vexo
