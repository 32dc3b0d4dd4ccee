#pragma once
// The master volume slider 主音量左右: position 0 (its left end) is the loudest, its maximum
// silent; both channels of the speakers line get the same volume.

namespace vexo {

class MainWindow;

// Run at creation, once the window is hidden (HideWindowAndInitVolumeSlider): selects the
// speakers line and puts the slider at the position of the current master volume. Writing the
// position does not set the volume.
void InitVolumeSlider(MainWindow& w);
// Sets both channels from the slider's position (while it is dragged, too).
void SetVolumeFromSlider(MainWindow& w);

// The arithmetic of the two, in double precision, truncated toward zero.
int SliderPositionForVolume(long volume, long line_maximum, int slider_maximum);
long VolumeForSliderPosition(int position, long line_maximum, int slider_maximum);

}  // namespace vexo
