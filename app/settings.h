#pragma once

namespace vexo {

class MainWindow;

// Reads the settings file into the controls and PortSettingText; starts the clock timer and
// registers the hot key.
void LoadSettings(MainWindow& w);
// Writes the controls back to the settings files, sets the autostart value when asked to.
void SaveSettings(MainWindow& w);

}  // namespace vexo
