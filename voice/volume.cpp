#include "voice/volume.h"

#include "app/main_window.h"

namespace vexo {

void InitVolumeSlider(MainWindow&) {}
void SetVolumeFromSlider(MainWindow&) {}

}  // namespace vexo
