// Start-up, the refused close, the ways out, the tray icon and the toolbar.
#include "app/shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <cstdlib>

#include "app/lifetime.h"
#include "common/gbk.h"
#include "platform/wait.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

class ShellTest : public WindowTest {};

// The banner picture is drawn from the top left of its panel, which reaches beyond the about
// box on three sides: the outline of its lettering (dark brown) must lie in the part shown.
void ExpectBannerLetteringInsideTheVisiblePanel(const AboutWindow& about) {
  const QLabel* panel = about.ui.绘画板1;
  const QImage banner = panel->pixmap().toImage();
  ASSERT_EQ(banner.size(), QSize(451, 99));
  const QRect shown = about.rect().intersected(panel->geometry()).translated(-panel->pos());
  int inside = 0, outside = 0;
  for (int y = 0; y < banner.height(); ++y) {
    for (int x = 0; x < banner.width(); ++x) {
      const QColor c = banner.pixelColor(x, y);
      // Counts a pixel as lettering only if red is within 40 of 122, green is within 40 of 61, and
      // blue is at most 40.
      if (std::abs(c.red() - 122) > 40 || std::abs(c.green() - 61) > 40 || c.blue() > 40) continue;
      ++(shown.contains(x, y) ? inside : outside);
    }
  }
  // Requiring more than 100 pixels inside proves that the lettering was found at all, so outside
  // == 0 is not passed by an empty match.
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0) << "lettering outside the shown part " << shown.x() << "," << shown.y()
                        << " " << shown.width() << "x" << shown.height();
}

TEST_F(ShellTest, CreationSetsTrayIconAndStaysHidden) {
  Create();
  // The icon is set at creation while the window itself stays hidden.
  EXPECT_TRUE(p.fake_tray.visible);
  EXPECT_EQ(p.fake_tray.tip, QStringLiteral("Orvane.语音服务器"));
  EXPECT_FALSE(p.fake_tray.icon.isNull());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Orvane.语音主服务器")));
}

TEST_F(ShellTest, FrameHasItsFixedSizeToolbarAndStatusParts) {
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->ui.系统配置文件夹->count(), 4);
  const QStringList titles = {"呼叫控制", "定时播放列表", "服务器设置", "服务器增强设置"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w->ui.系统配置文件夹->tabText(i), titles[i]);
  ASSERT_EQ(w->toolbar_entries.size(), 7u);
  const char* texts[] = {"", "员工管理", "", "启动服务", "关闭服务", "", "主页"};
  for (int i = 0; i < 7; ++i) {
    QAction* entry = w->toolbar_entries[i];
    // An empty text in the table marks a separator, so entries 0, 2 and 5 must be separators.
    EXPECT_EQ(entry->isSeparator(), texts[i][0] == '\0') << i;
    if (!entry->isSeparator()) {
      EXPECT_EQ(entry->text(), QString::fromUtf8(texts[i])) << i;
    }
  }
  EXPECT_EQ(w->toolbar_entries[6]->toolTip(), QStringLiteral("访问网页给我提出建议或使用情况"));
  EXPECT_TRUE(w->工具条1->font().bold());
  EXPECT_EQ(w->工具条1->font().pixelSize(), 12);
  EXPECT_EQ(w->status_parts[0]->width(), 350);
  EXPECT_EQ(w->status_parts[1]->width(), 300);
  // Both status parts start empty, because this test never calls Create.
  EXPECT_TRUE(StatusPart(*w, 0).empty());
  EXPECT_TRUE(StatusPart(*w, 1).empty());
}

TEST_F(ShellTest, CloseRequestHidesAndKeepsRunning) {
  Create();
  ShowMainWindow(*w);
  ASSERT_TRUE(w->isVisible());
  // close() returns false: the window is hidden, but it is not destroyed, and no exit is logged.
  EXPECT_FALSE(w->close());  // the close is refused
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w.isNull());
  EXPECT_TRUE(p.fake_tray.visible);
  EXPECT_EQ(p.log.Count("exit 0"), 0u);
}

TEST_F(ShellTest, TrayCodes) {
  Create();
  OnTrayEvent(*w, 2);
  EXPECT_TRUE(w->isVisible());
  p.log.Clear();
  // None of these codes opens a popup. Only code 3 does, whether or not the window is shown.
  for (int code : {0, 1, 4, 5, -1, 515}) OnTrayEvent(*w, code);
  EXPECT_TRUE(p.log.Whats("popup").empty());
  OnTrayEvent(*w, 3);  // also while shown
  EXPECT_EQ(
      p.log.Whats("popup"),
      std::vector<std::string>{Gbk("popup 显示: [显示程序] [员工管理] [关于程序] | [关闭程序  ]")});
}

TEST_F(ShellTest, ShowingCentresTheWindowEachTime) {
  Create();
  ShowMainWindow(*w);
  const QPoint centre = w->screen()->availableGeometry().center();
  // A tolerance of two pixels absorbs rounding when the frame is centred.
  EXPECT_LE((w->frameGeometry().center() - centre).manhattanLength(), 2);
  w->move(0, 0);
  // After moving the window to the corner, showing it from the tray centres it again.
  OnTrayEvent(*w, 2);
  EXPECT_LE((w->frameGeometry().center() - centre).manhattanLength(), 2);
}

TEST_F(ShellTest, TrayMenuItems) {
  Create();
  const auto actions = w->显示.actions();
  ASSERT_EQ(actions.size(), 5);
  actions[0]->trigger();
  EXPECT_TRUE(w->isVisible());
  actions[1]->trigger();
  EXPECT_EQ(p.log.Whats("modal"),
            std::vector<std::string>{Gbk("modal Orvane.语音主服务器.员工管理")});
  actions[2]->trigger();
  AboutWindow* about = nullptr;
  // Searches the top-level widgets for the visible about box that action 2 opened.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* a = qobject_cast<AboutWindow*>(top); a && a->isVisible()) about = a;
  }
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("关于窗口"));
  EXPECT_EQ(about->size(), QSize(375, 262));
  EXPECT_EQ(about->ui.确定->font().family(), QStringLiteral("新宋体"));
  EXPECT_EQ(about->ui.确定->font().pixelSize(), 12);
  ExpectBannerLetteringInsideTheVisiblePanel(*about);
  QPointer<AboutWindow> guard(about);
  about->ui.确定->click();
  // The 确定 button's close ends in a deferred delete. Processing the posted DeferredDelete events
  // here is what lets the guard become null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST_F(ShellTest, ToolbarIndices) {
  Create();
  p.log.Clear();
  // Indices 0, 2 and 5 are separators, and 7, -1 and 100 lie outside the seven entries, so none of
  // them logs anything.
  for (int i : {0, 2, 5, 7, -1, 100}) OnToolbarButton(*w, i);  // separators and beyond: nothing
  EXPECT_TRUE(p.log.entries.empty());
  OnToolbarButton(*w, 1);
  OnToolbarButton(*w, 6);
  EXPECT_EQ(p.log.Whats(),
            (std::vector<std::string>{Gbk("modal Orvane.语音主服务器.员工管理"),
                                      std::string("start xdg-open ") + HomePageAddress}));
  // The toolbar's own entries reach the same handler.
  p.log.Clear();
  w->toolbar_entries[1]->trigger();
  EXPECT_EQ(p.log.Whats("modal").size(), 1u);
}

// What a way out leaves behind, read in the child it ended.
struct AfterExit {
  bool tray_visible;
  bool window_gone;
};

TEST_F(ShellTest, ExitButtonRemovesIconDestroysWindowAndEndsWithZero) {
  Create();
  const auto after = [&] { return AfterExit{p.fake_tray.visible, w.isNull()}; };
  // The click runs under ExitInChild, whose result carries a failure text, the exit code and the
  // AfterExit values.
  const auto exit = ExitInChild<AfterExit>([&] { w->ui.退出->click(); }, after);
  ASSERT_EQ(exit.failure, "");
  EXPECT_EQ(exit.code, 0);
  EXPECT_FALSE(exit.after.tray_visible);
  EXPECT_TRUE(exit.after.window_gone);
}

TEST_F(ShellTest, CloseProgramMenuInsideAWaitEndsAtOnce) {
  Create();
  struct AfterWait {
    bool resumed;
    double now_seconds;
    AfterExit exit;
  };
  bool resumed = false;
  // Action 4 of the tray menu is triggered one virtual second into a five-second wait.
  loop.At(1.0, [&] { w->显示.actions()[4]->trigger(); });
  const auto exit = ExitInChild<AfterWait>(
      [&] {
        WaitMicroseconds(5000000);
        resumed = true;
      },
      [&] {
        return AfterWait{resumed, loop.NowSeconds(), {p.fake_tray.visible, w.isNull()}};
      });
  ASSERT_EQ(exit.failure, "");
  EXPECT_EQ(exit.code, 0);
  // The wait never returned and the clock still reads 1.0, so the program ended at once from
  // inside the wait.
  EXPECT_FALSE(exit.after.resumed);
  EXPECT_DOUBLE_EQ(exit.after.now_seconds, 1.0);
  EXPECT_FALSE(exit.after.exit.tray_visible);
  EXPECT_TRUE(exit.after.exit.window_gone);
}

TEST(SplashTest, ShowsTwoSecondsThenLoadsTheHiddenMainWindow) {
  FakePlatform p;
  // The splash waits on this virtual loop. Resetting it to nullptr at the end keeps later tests
  // from using a loop that has gone.
  SetCurrentEventLoop(&p.virtual_loop);
  auto* splash = new SplashWindow;
  QPointer<SplashWindow> guard(splash);
  bool splash_seen_visible = false;
  // Sampled at 1.9 s, just before the two seconds are over, so the splash must still be showing
  // then.
  p.virtual_loop.At(1.9, [&] { splash_seen_visible = guard && guard->isVisible(); });
  MainWindow* w = OnSplashWindowCreated(splash, p);
  EXPECT_TRUE(splash_seen_visible);
  EXPECT_GE(p.virtual_loop.NowMicros(), 2000000);
  EXPECT_TRUE(guard.isNull());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(p.fake_tray.visible);
  // The first wait asked of the loop is exactly two seconds, given in microseconds.
  EXPECT_EQ(p.virtual_loop.WaitsAsked().front(), 2000000);
  delete w;
  SetCurrentEventLoop(nullptr);
}

// On a desktop without a notification area the window is shown, centred, after the creation
// sequence, and a close request minimises it; with one, it starts hidden and a close hides it.
TEST(SplashTest, WithoutANotificationAreaTheWindowIsShownAndCloseMinimises) {
  for (const bool tray_host : {true, false}) {
    SCOPED_TRACE(tray_host ? "with a notification area" : "without one");
    FakePlatform p;
    // Without a notification area, the window is shown after creation instead of staying hidden.
    p.fake_tray.available = tray_host;
    SetCurrentEventLoop(&p.virtual_loop);
    QPointer<MainWindow> w = OnSplashWindowCreated(new SplashWindow, p);
    EXPECT_EQ(w->isVisible(), !tray_host);
    EXPECT_TRUE(p.fake_tray.visible);  // the icon is set all the same
    if (!tray_host) {
      const QPoint centre = w->screen()->availableGeometry().center();
      EXPECT_LE((w->frameGeometry().center() - centre).manhattanLength(), 2);
      // A non-empty second status part is the sign that the creation sequence ran before the
      // window was shown.
      EXPECT_FALSE(StatusPart(*w, 1).empty()) << "the creation sequence did not run";
    }
    EXPECT_FALSE(w->close());
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->isVisible(), !tray_host);
    // The close is refused either way. It hides the window when a tray host exists and minimises
    // it when none does.
    EXPECT_EQ(w->isMinimized(), !tray_host);
    // The tray's left button and 显示程序 bring it back, centred, in both cases.
    OnTrayEvent(*w, 2);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    // Deleted here, because each pass of the loop builds its own window on its own platform.
    delete w.data();
    SetCurrentEventLoop(nullptr);
  }
}

}  // namespace
}  // namespace vexo
