#pragma once

namespace vexo {

class MainWindow;

// The volume half of the fourth creation step: selects the speakers line and puts the slider
// at the position of the current master volume.
void InitVolumeSlider(MainWindow& w);
void SetVolumeFromSlider(MainWindow& w);

}  // namespace vexo
