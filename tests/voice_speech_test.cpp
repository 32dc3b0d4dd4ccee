// Seat code speech on the virtual loop: which library clips play, in which order, and when.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/gbk.h"
#include "common/widget_text.h"
#include "support/window_fixture.h"
#include "voice/seat_speech.h"

namespace vexo {
namespace {

class SeatSpeechTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetText(w->ui.前置播音, "lead.wav");
    SetText(w->ui.首句播放, "first.wav");
    p.fake_player.lengths = {{"lead.wav", 1}, {"first.wav", 2}};
  }

  struct Clip {
    double at;         // seconds
    std::string name;  // UTF-8 file name without ".wav"
  };

  // The library clips opened since the log was last cleared.
  std::vector<Clip> LibraryClips() const {
    const std::string prefix = "open " + Gbk("sound/真人语音/");
    std::vector<Clip> clips;
    for (const auto& e : p.log.entries) {
      if (e.what.rfind(prefix, 0) != 0) continue;
      std::string name = e.what.substr(prefix.size());
      EXPECT_EQ(name.substr(name.size() - 4), ".wav");
      name.resize(name.size() - 4);
      clips.push_back({static_cast<double>(e.us) / 1e6, GbkToUtf8(name)});
    }
    return clips;
  }

  std::string LibraryClipNames() const {
    std::string names;
    for (const auto& c : LibraryClips()) names += (names.empty() ? "" : " ") + c.name;
    return names;
  }
};

enum class Routine { Four, Three, TestButton };

struct SpeechCase {
  const char* code;  // UTF-8; converted to GBK in the box
  Routine routine;
  bool zone_word;
  bool place_words;
  const char* clips;
};

TEST_F(SeatSpeechTest, SpeaksTheLibraryClipsOfEachSeatCode) {
  const SpeechCase cases[] = {
      {"A050", Routine::Four, false, false, "A 0 5 0"},
      {"A050", Routine::Four, false, true, "A 5 十"},
      {"A105", Routine::Four, false, false, "A 1 0 5"},
      {"A105", Routine::Four, false, true, "A 1 百 0 5"},
      {"A100", Routine::Four, false, false, "A 1 0 0"},
      {"A100", Routine::Four, false, true, "A 1 百"},
      {"A005", Routine::Four, false, false, "A 0 0 5"},
      {"A005", Routine::Four, false, true, "A 5"},
      {"A000", Routine::Four, false, false, "A 0 0 0"},
      {"A000", Routine::Four, false, true, "A"},
      {"A123", Routine::Four, false, false, "A 1 2 3"},
      {"A123", Routine::Four, false, true, "A 1 百 2 十 3"},
      {"A010", Routine::Four, false, false, "A 0 1 0"},
      {"A010", Routine::Four, false, true, "A 1 十"},
      {"A001", Routine::Four, false, false, "A 0 0 1"},
      {"A001", Routine::Four, false, true, "A 1"},
      {"A110", Routine::Four, false, false, "A 1 1 0"},
      {"A110", Routine::Four, false, true, "A 1 百 1 十"},
      {"A101", Routine::Four, false, false, "A 1 0 1"},
      {"A101", Routine::Four, false, true, "A 1 百 0 1"},
      {"A011", Routine::Four, false, false, "A 0 1 1"},
      {"A011", Routine::Four, false, true, "A 1 十 1"},
      {"b207", Routine::Four, false, false, "B 2 0 7"},
      {"b207", Routine::Four, false, true, "B 2 百 0 7"},
      {"a050", Routine::Four, false, false, "A 0 5 0"},
      {"a050", Routine::Four, false, true, "A 5 十"},
      {"#050", Routine::Four, false, false, "0 5 0"},
      {"#050", Routine::Four, false, true, "5 十"},
      {"AX50", Routine::Four, false, false, "A 5 0"},
      {"AX50", Routine::Four, false, true, "A 百 5 十"},
      {"A50", Routine::Three, false, false, "A 5 0"},
      {"A50", Routine::Three, false, true, "A 5 十"},
      {"A05", Routine::Three, false, false, "A 0 5"},
      {"A05", Routine::Three, false, true, "A 5"},
      {"A00", Routine::Three, false, false, "A 0 0"},
      {"A00", Routine::Three, false, true, "A"},
      {"A10", Routine::Three, false, false, "A 1 0"},
      {"A10", Routine::Three, false, true, "A 1 十"},
      {"A99", Routine::Three, false, false, "A 9 9"},
      {"A99", Routine::Three, false, true, "A 9 十 9"},
      {"z07", Routine::Three, false, false, "Z 0 7"},
      {"z07", Routine::Three, false, true, "Z 7"},
      // A two-byte GBK character fills positions 1 and 2 and selects no clip.
      {"区5", Routine::Three, false, false, "5"},
      {"区5", Routine::Three, false, true, "十 5"},
      // The zone word follows the letter, or comes first when no letter plays.
      {"A050", Routine::Four, true, true, "A 区 5 十"},
      {"A050", Routine::Four, true, false, "A 区 0 5 0"},
      {"#050", Routine::Four, true, true, "区 5 十"},
      {"A50", Routine::Three, true, false, "A 区 5 0"},
      {"A000", Routine::Four, true, true, "A 区"},
      // The hidden test button speaks four characters of whatever the box holds.
      {"A0501", Routine::TestButton, false, false, "A 0 5 0"},
      {"A5", Routine::TestButton, false, false, "A 5"},
      {"A5", Routine::TestButton, false, true, "A 5 百 十"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.zone_word ? " zone" : "") +
                 (c.place_words ? " places" : ""));
    SetText(w->ui.编辑框1, Gbk(c.code));
    w->ui.分区的发音选择框->setChecked(c.zone_word);
    w->ui.百拾位选择框->setChecked(c.place_words);
    p.log.Clear();
    switch (c.routine) {
      case Routine::Four:
        SpeakFourCharSeat(*w);
        break;
      case Routine::Three:
        SpeakThreeCharSeat(*w);
        break;
      case Routine::TestButton:
        w->ui.按钮11->click();
        break;
    }
    EXPECT_EQ(LibraryClipNames(), c.clips);
    // Lead-in and first sentence come first, every clip is played right after its open, and
    // the speech itself sends no chord.
    const auto opens = p.log.Whats("open");
    ASSERT_GE(opens.size(), 2u);
    EXPECT_EQ(opens[0], "open lead.wav");
    EXPECT_EQ(opens[1], "open first.wav");
    EXPECT_EQ(p.log.Count("play"), opens.size());
    EXPECT_EQ(p.log.Count("chord"), 0u);
  }
}

TEST_F(SeatSpeechTest, ClipsStartAtTheirFixedPausesAfterTheFirstSentence) {
  SetText(w->ui.编辑框1, "A105");
  w->ui.分区的发音选择框->setChecked(true);
  w->ui.百拾位选择框->setChecked(true);
  SpeakFourCharSeat(*w);
  // Lead-in at 0 (1 s), first sentence at 1 (2 s): its wait ends at 3 s.
  const auto timeline = p.log.Timeline("open");
  ASSERT_GE(timeline.size(), 2u);
  EXPECT_EQ(timeline[0], "0.0 open lead.wav");
  EXPECT_EQ(timeline[1], "1.0 open first.wav");
  const std::vector<std::pair<double, std::string>> expected = {
      {0.6, "A"}, {0.9, "区"}, {1.5, "1"}, {2.1, "百"}, {2.7, "0"}, {3.3, "5"}};
  const auto clips = LibraryClips();
  ASSERT_EQ(clips.size(), expected.size());
  for (std::size_t i = 0; i < clips.size(); ++i) {
    EXPECT_NEAR(clips[i].at - 3.0, expected[i].first, 1e-9) << clips[i].name;
    EXPECT_EQ(clips[i].name, expected[i].second);
  }
  // It returns right after starting the last clip, which goes on sounding.
  EXPECT_EQ(loop.NowMicros(), 6300000);
  EXPECT_TRUE(p.fake_player.playing);
  EXPECT_EQ(p.log.Count("stop"), 0u);
}

TEST_F(SeatSpeechTest, CodeIsFixedAtTheStartWhileBoxesAndCheckBoxesCountWhenUsed) {
  SetText(w->ui.编辑框1, "A123");
  // During the lead-in: another code, another first sentence; during the letter's pause the
  // place words are switched on.
  loop.At(0.5, [&] {
    SetText(w->ui.编辑框1, "B999");
    SetText(w->ui.首句播放, "other.wav");
  });
  loop.At(1.3, [&] { w->ui.百拾位选择框->setChecked(true); });
  SpeakFourCharSeat(*w);
  EXPECT_EQ(p.log.Whats("open")[1], "open other.wav");
  EXPECT_EQ(LibraryClipNames(), "A 1 百 2 十 3");
}

}  // namespace
}  // namespace vexo
