// Desk announcement buttons, clip settings buttons, stop buttons and the playback operations,
// on the virtual loop with the recording fakes.
#include <QLineEdit>
#include <QPushButton>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "platform/wait.h"
#include "support/window_fixture.h"
#include "voice/playback.h"

namespace vexo {
namespace {

class DeskTest : public WindowTest {
 protected:
  std::vector<QPushButton*> DeskButtons() const {
    return {w->ui.请主管到服务台,   w->ui.请服务员到服务台, w->ui.请网管到服务台,
            w->ui.请清洁工到服务台, w->ui.保管好个人物品,   w->ui.提醒引导客户上网};
  }
  // "enabled" / "disabled" when all six agree, "mixed" otherwise.
  std::string DeskButtonState() const {
    int enabled = 0;
    for (auto* b : DeskButtons()) enabled += b->isEnabled();
    return enabled == 6 ? "enabled" : enabled == 0 ? "disabled" : "mixed";
  }
  // Notes the buttons' state, the countdown and 时钟1's interval at a virtual time.
  void ProbeAt(double t) {
    loop.At(t, [this, t] {
      char line[96];
      std::snprintf(line, sizeof line, "%.2f %s %d %d", t, DeskButtonState().c_str(),
                    w->LockOutCountdown, w->时钟1->Interval());
      probes.push_back(line);
    });
  }
  std::vector<std::string> probes;
};

TEST_F(DeskTest, LockOutEndsOnTheFourthTickWhileALongClipPlaysOn) {
  EXPECT_EQ(DeskButtonState(), "enabled");
  EXPECT_EQ(w->时钟1->Interval(), 0);
  SetText(w->ui.请服务员到服务台框, "waiter.wav");
  p.fake_player.lengths["waiter.wav"] = 10;
  loop.At(0, [&] { w->ui.请服务员到服务台->click(); });
  for (double t : {0.5, 1.5, 2.5, 3.5, 3.95, 4.05, 11.9, 20.0}) ProbeAt(t);
  loop.RunUntil(30);
  EXPECT_EQ(probes, (std::vector<std::string>{"0.50 disabled 3 1000", "1.50 disabled 2 1000",
                                              "2.50 disabled 1 1000", "3.50 disabled 0 1000",
                                              "3.95 disabled 0 1000", "4.05 enabled 0 0",
                                              "11.90 enabled 0 0", "20.00 enabled 0 0"}));
  EXPECT_EQ(p.log.Timeline(), (std::vector<std::string>{"0.0 chord", "0.0 open waiter.wav",
                                                        "0.0 play", "12.0 chord"}));
}

TEST_F(DeskTest, EmptyBoxStillSendsBothChordsTwoSecondsApartAndLocksOut) {
  SetText(w->ui.请主管到服务台框, "");
  loop.At(0, [&] { w->ui.请主管到服务台->click(); });
  ProbeAt(3.5);
  ProbeAt(4.05);
  loop.RunUntil(10);
  EXPECT_EQ(p.log.Timeline("chord"), (std::vector<std::string>{"0.0 chord", "2.0 chord"}));
  EXPECT_EQ(p.log.Whats("open"), std::vector<std::string>{"open "});
  EXPECT_EQ(probes, (std::vector<std::string>{"3.50 disabled 0 1000", "4.05 enabled 0 0"}));
}

TEST_F(DeskTest, PressDuringTheFirstAnnouncementNestsAndLocksOutAnew) {
  SetText(w->ui.请网管到服务台框, "admin.wav");
  p.fake_player.lengths["admin.wav"] = 10;
  loop.At(0, [&] { w->ui.请网管到服务台->click(); });
  loop.At(5, [&] { w->ui.请网管到服务台->click(); });
  ProbeAt(5.5);
  ProbeAt(8.95);
  ProbeAt(9.05);
  loop.RunUntil(30);
  // First, second, second, first: the outer wait's end (12 s) has passed when the inner
  // announcement returns at 17 s, so the outer chord follows at once.
  EXPECT_EQ(p.log.Timeline("chord"),
            (std::vector<std::string>{"0.0 chord", "5.0 chord", "17.0 chord", "17.0 chord"}));
  EXPECT_EQ(p.log.Timeline("open"),
            (std::vector<std::string>{"0.0 open admin.wav", "5.0 open admin.wav"}));
  EXPECT_EQ(probes, (std::vector<std::string>{"5.50 disabled 3 1000", "8.95 disabled 0 1000",
                                              "9.05 enabled 0 0"}));
}

TEST_F(DeskTest, StopButtonsSilenceTheClipAndTheClosingChordKeepsItsTime) {
  for (QPushButton* stop : {w->ui.暂停播放, w->ui.暂停播放1, w->ui.暂停播放2}) {
    SCOPED_TRACE(stop->objectName().toStdString());
    p.log.Clear();
    const double t0 = loop.NowSeconds();
    SetText(w->ui.保管好个人物品框, "things.wav");
    p.fake_player.lengths["things.wav"] = 10;
    loop.At(t0, [&] { w->ui.保管好个人物品->click(); });
    loop.At(t0 + 3, [&] { stop->click(); });
    bool silent_after_stop = false;
    loop.At(t0 + 3.5, [&] { silent_after_stop = !p.fake_player.playing; });
    loop.RunUntil(t0 + 20);
    EXPECT_TRUE(silent_after_stop);
    std::vector<std::string> times;
    for (const auto& e : p.log.entries) {
      if (e.what == "chord" || e.what == "stop") {
        times.push_back(std::to_string((e.us - static_cast<int64_t>(t0 * 1e6)) / 100000) + " " +
                        e.what);
      }
    }
    EXPECT_EQ(times, (std::vector<std::string>{"0 chord", "30 stop", "120 chord"}));
  }
  // With nothing playing a stop does nothing and shows nothing.
  p.log.Clear();
  w->ui.暂停播放->click();
  EXPECT_EQ(p.log.Whats(), std::vector<std::string>{"stop"});
}

TEST_F(DeskTest, EachDeskButtonPlaysItsOwnBox) {
  const std::vector<QLineEdit*> boxes = {w->ui.请主管到服务台框, w->ui.请服务员到服务台框,
                                         w->ui.请网管到服务台框, w->ui.请清洁工到服务台框,
                                         w->ui.保管好个人物品框, w->ui.提醒引导顾客上网框};
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::string path = Gbk("/clips/第") + std::to_string(i) + ".wav";
    SetText(boxes[i], path);
    expected.push_back("open " + path);
    // Each press after the previous lock-out has ended.
    loop.At(5.0 * static_cast<double>(i), [this, i] { DeskButtons()[i]->click(); });
  }
  loop.RunUntil(40);
  EXPECT_EQ(p.log.Whats("open"), expected);
  EXPECT_EQ(p.log.Count("chord"), 12u);
}

TEST_F(DeskTest, TestPlaysWorkDuringTheLockOutWithoutChordOrLockOut) {
  SetText(w->ui.请清洁工到服务台框, "cleaner.wav");
  SetText(w->ui.请服务员到服务台框, "waiter.wav");
  p.fake_player.lengths["cleaner.wav"] = 10;
  loop.At(0, [&] { w->ui.请清洁工到服务台->click(); });
  loop.At(1.2, [&] { w->ui.试播1->click(); });
  loop.At(1.5, [&] { w->ui.试播1->click(); });
  ProbeAt(1.3);
  loop.RunUntil(20);
  EXPECT_EQ(p.log.Timeline(),
            (std::vector<std::string>{"0.0 chord", "0.0 open cleaner.wav", "0.0 play",
                                      "1.2 open waiter.wav", "1.2 play", "1.5 open waiter.wav",
                                      "1.5 play", "12.0 chord"}));
  EXPECT_EQ(probes, std::vector<std::string>{"1.30 disabled 2 1000"});
}

TEST_F(DeskTest, EveryTestPlayButtonPlaysItsBoxAtOnce) {
  const std::vector<std::pair<QPushButton*, QLineEdit*>> rows = {
      {w->ui.试播, w->ui.请主管到服务台框},  {w->ui.试播1, w->ui.请服务员到服务台框},
      {w->ui.试播2, w->ui.请网管到服务台框}, {w->ui.试播3, w->ui.请清洁工到服务台框},
      {w->ui.试播4, w->ui.保管好个人物品框}, {w->ui.试播5, w->ui.提醒引导顾客上网框},
      {w->ui.试播6, w->ui.首句播放},         {w->ui.试播7, w->ui.尾句播放网管},
      {w->ui.试播8, w->ui.尾句播放服务员},   {w->ui.试播9, w->ui.客户呼叫购买饮料食品},
      {w->ui.试播10, w->ui.前置播音},        {w->ui.试播11, w->ui.定时播放前置播音},
      {w->ui.试播12, w->ui.定时地址编辑框}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SetText(rows[i].second, Gbk("试听") + std::to_string(i) + ".mp3");
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].first->objectName().toStdString());
    p.log.Clear();
    rows[i].first->click();
    EXPECT_EQ(p.log.Whats(), (std::vector<std::string>{
                                 "open " + Gbk("试听") + std::to_string(i) + ".mp3", "play"}));
    EXPECT_EQ(loop.NowMicros(), 0);
    EXPECT_TRUE(rows[i].first->isEnabled());
    EXPECT_EQ(rows[i].first->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(rows[i].first->icon().isNull());
    EXPECT_EQ(rows[i].first->size(), QSize(24, 24));
  }
  // An empty box plays nothing and shows nothing.
  SetText(w->ui.首句播放, "");
  p.log.Clear();
  w->ui.试播6->click();
  EXPECT_EQ(p.log.Whats(), (std::vector<std::string>{"open ", "play"}));
  EXPECT_FALSE(p.fake_player.playing);
}

TEST_F(DeskTest, BrowseButtonsShareOneDialogThatStartsWhereItWasLeft) {
  const std::vector<std::pair<QPushButton*, QLineEdit*>> rows = {
      {w->ui.按钮4, w->ui.请主管到服务台框}, {w->ui.按钮3, w->ui.请服务员到服务台框},
      {w->ui.按钮6, w->ui.请网管到服务台框}, {w->ui.按钮7, w->ui.请清洁工到服务台框},
      {w->ui.按钮8, w->ui.保管好个人物品框}, {w->ui.按钮9, w->ui.提醒引导顾客上网框},
      {w->ui.按钮13, w->ui.首句播放},        {w->ui.按钮14, w->ui.尾句播放网管},
      {w->ui.按钮15, w->ui.尾句播放服务员},  {w->ui.按钮16, w->ui.客户呼叫购买饮料食品},
      {w->ui.按钮17, w->ui.前置播音},        {w->ui.按钮18, w->ui.定时播放前置播音},
      {w->ui.按钮12, w->ui.定时地址编辑框}};
  std::vector<std::string> starts = {""};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].first->objectName().toStdString());
    const std::string chosen = Gbk("/home/前台/声音/") + std::to_string(i) + ".wav";
    p.fake_dialogs.open_file_answers.push_back(chosen);
    rows[i].first->click();
    EXPECT_EQ(Text(rows[i].second), chosen);
    EXPECT_EQ(rows[i].first->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(rows[i].first->icon().isNull());
    EXPECT_EQ(rows[i].first->size(), QSize(24, 24));
    starts.push_back(chosen);
  }
  starts.pop_back();
  EXPECT_EQ(p.fake_dialogs.open_file_starts, starts);

  // A cancel keeps the box as it was (and the next dialog still starts at the last choice).
  SetText(w->ui.首句播放, "first.wav");
  w->ui.按钮13->click();
  EXPECT_EQ(Text(w->ui.首句播放), "first.wav");
  EXPECT_EQ(w->通用对话框1.file_name, Gbk("/home/前台/声音/12.wav"));
  // What was browsed counts at once: the test play plays it.
  p.fake_dialogs.open_file_answers.push_back("/tmp/new.wav");
  w->ui.按钮14->click();
  p.log.Clear();
  w->ui.试播7->click();
  EXPECT_EQ(p.log.Whats("open"), std::vector<std::string>{"open /tmp/new.wav"});
}

class PlaybackTest : public WindowTest {};

TEST_F(PlaybackTest, PlayAndWaitWaitsTheLengthWhileEventsRunNested) {
  p.fake_player.lengths["three.wav"] = 3;
  int depth_seen = -1;
  loop.At(1.5, [&] { depth_seen = loop.WaitDepth(); });
  PlayAndWait(*w, "three.wav");
  EXPECT_EQ(loop.NowMicros(), 3000000);
  EXPECT_EQ(depth_seen, 1);
  EXPECT_EQ(p.log.Whats(), (std::vector<std::string>{"open three.wav", "play"}));
  // A file that cannot be opened reports 0: no wait at all.
  p.fake_player.missing.insert("gone.wav");
  PlayAndWait(*w, "gone.wav");
  EXPECT_EQ(loop.NowMicros(), 3000000);
}

// A clip's header may claim more sound than the clip holds. Once the clip has played to its end
// by itself, its wait ends at the whole second its sound rounds up to; an honest clip waits its
// length as ever, and a clip that a nested one cut off keeps the wait its header gave.
TEST_F(PlaybackTest, AWaitForAClipEndsAtTheWholeSecondOfTheSoundItHeld) {
  // What a nested event at 0.5 s does: nothing, open another clip, or wait 3 s.
  enum Nested { kNothing, kCutOff, kNestedWait };
  const struct {
    const char* name;
    int32_t length;
    double sound;
    Nested nested;
    double ends;
  } cases[] = {
      {"honest, whole seconds", 3, 3, kNothing, 3},
      {"honest, 2.7 s", 3, 2.7, kNothing, 3},
      {"claims the longest wait, holds 1 s", INT32_MAX, 1, kNothing, 1},
      {"claims 100 s, holds 0.4 s", 100, 0.4, kNothing, 1},
      {"claims 100 s, holds 1.2 s", 100, 1.2, kNothing, 2},
      {"claims 100 s, cut off before its end", 100, 1, kCutOff, 100},
      {"claims 100 s, ends inside a nested wait", 100, 1, kNestedWait, 3.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double t0 = loop.NowSeconds();
    p.fake_player.lengths["clip.wav"] = c.length;
    p.fake_player.sounds["clip.wav"] = c.sound;
    loop.At(t0 + 0.5, [&] {
      if (c.nested == kCutOff) PlayNoWait(*w, "other.wav");
      if (c.nested == kNestedWait) WaitMicroseconds(3000000);
    });
    PlayAndWait(*w, "clip.wav");
    EXPECT_NEAR(loop.NowSeconds() - t0, c.ends, 1e-9);
    loop.RunFor(200);  // what is left of the nested events
  }
}

TEST_F(PlaybackTest, ADeskAnnouncementOfAClipThatHoldsLessThanItsHeaderEndsAfterItsSound) {
  SetText(w->ui.请主管到服务台框, "boss.wav");
  p.fake_player.lengths["boss.wav"] = 100;
  p.fake_player.sounds["boss.wav"] = 1.5;
  w->ui.请主管到服务台->click();
  // Its sound's 2 s, then the 2 s that follow every announcement.
  EXPECT_EQ(p.log.Timeline("chord"), (std::vector<std::string>{"0.0 chord", "4.0 chord"}));
}

TEST_F(PlaybackTest, ClosingClipReadsItsBoxAfterThePauseAndEndsWithTheChord) {
  SetText(w->ui.尾句播放服务员, "");
  p.fake_player.lengths["closing.wav"] = 2;
  loop.At(0.3, [&] { SetText(w->ui.尾句播放服务员, "closing.wav"); });
  PlayClosingClip(*w, w->ui.尾句播放服务员);
  EXPECT_EQ(p.log.Timeline(),
            (std::vector<std::string>{"0.6 open closing.wav", "0.6 play", "2.6 chord"}));
  // With an empty box: still the pause and the chord.
  p.log.Clear();
  SetText(w->ui.尾句播放网管, "");
  PlayClosingClip(*w, w->ui.尾句播放网管);
  EXPECT_EQ(p.log.Timeline(), (std::vector<std::string>{"3.2 open ", "3.2 play", "3.2 chord"}));
}

}  // namespace
}  // namespace vexo
