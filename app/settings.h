#pragma once

namespace vexo {

class MainWindow;

// Reads the settings file into the controls and PortSettingText; starts the clock timer and
// registers the hot key.
void LoadSettings(MainWindow& w);
// Writes the controls back to the settings files, sets the autostart value when asked to.
void SaveSettings(MainWindow& w);

// Clicks of 刷新配置, 刷新配置1 and 应用方案1 (应用方案 runs SaveSettings itself).
void OnRefreshSettingsButton(MainWindow& w);
void OnRefreshSettingsButton1(MainWindow& w);
void OnApplySettingsButton1(MainWindow& w);

// Keeps the settings boxes to one line and binds the settings pages' buttons to their handlers.
void BindSettings(MainWindow& w);

}  // namespace vexo
