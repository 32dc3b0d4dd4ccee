// The master volume slider: its arithmetic, its start-up position and its moves.
#include <QSlider>

#include "support/window_fixture.h"
#include "voice/volume.h"

namespace vexo {
namespace {

// The rows sit on the edges between positions: 32767 and 2184 are the volumes that positions 15
// and 29 set, and one step louder, 32768 or 2185, already gives the next louder position, 14 or
// 28.
TEST(VolumeArithmetic, StartUpPositionOfAVolume) {
  const struct {
    long volume;
    int position;
  } rows[] = {{65535, 0}, {32768, 14}, {32767, 15}, {0, 30}, {2184, 29}, {2185, 28}};
  for (const auto& r : rows) {
    EXPECT_EQ(SliderPositionForVolume(r.volume, 65535, 30), r.position) << r.volume;
  }
  // Every volume of the line gives a position on the slider.
  for (long v = 0; v <= 65535; ++v) {
    // Every volume from silent to 65535 is tried, so a rounding slip anywhere in the range would
    // fall off the slider.
    const int position = SliderPositionForVolume(v, 65535, 30);
    ASSERT_GE(position, 0) << v;
    ASSERT_LE(position, 30) << v;
  }
}

// Position p sets 65535 × (30 − p) / 30 with the fraction dropped: position 1 gives 63350.5, kept
// as 63350, and position 15 gives 32767.
TEST(VolumeArithmetic, VolumeOfASliderPosition) {
  const struct {
    int position;
    long volume;
  } rows[] = {{0, 65535}, {1, 63350}, {15, 32767}, {29, 2184}, {30, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(VolumeForSliderPosition(r.position, 65535, 30), r.volume) << r.position;
  }
}

class VolumeSliderTest : public WindowTest {
 protected:
  QSlider* slider() { return w->ui.主音量左右; }
};

// The slider is first put at 7 and the log cleared, so 14 can only come from the mixer's 32768,
// and an empty volume log shows the start-up read sets nothing.
TEST_F(VolumeSliderTest, StartUpPositionFollowsTheMasterVolumeWithoutSettingIt) {
  p.fake_mixer.left = 32768;
  p.fake_mixer.right = 32768;
  slider()->setValue(7);
  p.fake_mixer.left = p.fake_mixer.right = 32768;
  p.log.Clear();
  InitVolumeSlider(*w);
  EXPECT_TRUE(p.fake_mixer.selected);
  EXPECT_EQ(slider()->value(), 14);
  EXPECT_TRUE(p.log.Whats("volume").empty());
  EXPECT_EQ(slider()->maximum(), 30);
}

// Channels of 65535 and 1000 start the slider at 0, the loudest end, just as the left channel
// alone would.
TEST_F(VolumeSliderTest, MovesSetBothChannelsAndTheEndsAreLoudestAndSilent) {
  p.fake_mixer.left = 65535;
  p.fake_mixer.right = 1000;
  InitVolumeSlider(*w);
  EXPECT_EQ(slider()->value(), 0);
  for (int position : {1, 15, 30, 0}) slider()->setValue(position);
  EXPECT_EQ(p.log.Whats("volume"),
            (std::vector<std::string>{"volume 63350 63350", "volume 32767 32767", "volume 0 0",
                                      "volume 65535 65535"}));
  // A change made outside does not move the slider; the next move overrides it.
  p.fake_mixer.left = p.fake_mixer.right = 12345;
  EXPECT_EQ(slider()->value(), 0);
  slider()->setValue(30);
  EXPECT_EQ(p.fake_mixer.left, 0);
  EXPECT_EQ(p.fake_mixer.right, 0);
}

// The slider is set to 5 beforehand, so a 0 after start-up comes from the missing mixer and is not
// left over.
TEST_F(VolumeSliderTest, WithoutAMixerTheSliderStaysAtZeroAndMovesDoNothing) {
  p.fake_mixer.available = false;
  slider()->setValue(5);
  p.log.Clear();
  InitVolumeSlider(*w);
  EXPECT_EQ(slider()->value(), 0);
  slider()->setValue(20);
  EXPECT_TRUE(p.log.Whats("volume").empty());
}

}  // namespace
}  // namespace vexo
