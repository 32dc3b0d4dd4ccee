#pragma once
// Backup and factory restore of the settings file, the range checks of two settings and the
// MP3 folder settings.

namespace vexo {

class MainWindow;

// Copies capesnpnbak.dll over catsrvps.dll (current directory).
void RestoreFactorySettings(MainWindow& w);
void OnRestoreFactorySettingsButton1(MainWindow& w);
// Copies catsrvps.dll over capesnpnbakk.dll (current directory).
void BackupSettings(MainWindow& w);
void OnBackupSettingsButton1(MainWindow& w);

// Content-changed checks: a value above the limit is refused with a message and the box is
// set back (超过点播数量: above 9999 gives "999"; 呼叫相隔时间编辑框: above 86000 gives "20").
void CheckRequestLimitValue(MainWindow& w);
void CheckCallIntervalValue(MainWindow& w);

// Fill the two MP3 folder boxes from the folder dialog.
void BrowseMp3ReadFolder(MainWindow& w);
void BrowseMp3UploadFolder(MainWindow& w);

}  // namespace vexo
