/*
 * Copies the settings file to and from its factory and backup copies and reports each result in a
 * message box. It also enforces upper limits on two edit boxes and fills the MP3 folder boxes from
 * a folder dialog. The limit checks run on textChanged, so putting a box's value back runs the
 * check again.
 */
#include "app/settings_backup.h"

#include <QLineEdit>
#include <cstdint>

#include "common/gbk.h"
#include "common/ini_file.h"
#include "common/text_number.h"
#include "common/widget_text.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// Bare names: the factory and backup copies are taken in the current directory.
constexpr const char* kFactoryFile = "capesnpnbak.dll";
constexpr const char* kSettingsFile = "catsrvps.dll";
constexpr const char* kBackupFile = "capesnpnbakk.dll";

// Values up to and including limit pass. For example, 10000 typed into 超过点播数量 exceeds 9999, so the
// message shows and the box becomes "999". That SetText fires textChanged again, and the second
// check returns at once because 999 is within the limit. put_back must therefore never exceed
// limit.
void CheckUpperLimit(MainWindow& w, QLineEdit* box, int32_t limit, const char* put_back,
                     const char* message) {
  if (TextToInt32(Text(box)) <= limit) return;
  // The box keeps the refused value while the message is open.
  w.platform.dialogs->MessageBox(&w, Gbk(message), "");
  SetText(box, Gbk(put_back));
}

void BrowseFolderInto(MainWindow& w, QLineEdit* box) {
  // A cancelled dialog leaves the box as it was.
  if (auto folder = w.platform.dialogs->BrowseFolder(&w, "")) SetText(box, *folder);
}

}  // namespace

void RestoreFactorySettings(MainWindow& w) {
  // Only the file is replaced; the controls keep their current values until the program restarts
  // or the settings are refreshed, which is what the message asks for.
  if (CopyFileAtomically(kFactoryFile, kSettingsFile)) {
    w.platform.dialogs->MessageBox(&w, Gbk("已恢复原始配置，请重新打开程序或刷新配置"),
                                   Gbk("请重新打开程序或刷新配置"));
  } else {
    w.platform.dialogs->MessageBox(&w, Gbk("恢复出厂配置失败！"), "");
  }
}

void OnRestoreFactorySettingsButton1(MainWindow& w) { RestoreFactorySettings(w); }

void BackupSettings(MainWindow& w) {
  // A successful backup overwrites any earlier backup copy.
  if (CopyFileAtomically(kSettingsFile, kBackupFile)) {
    w.platform.dialogs->MessageBox(&w, Gbk("已备份配置"), Gbk("请继续使用程序"));
  } else {
    w.platform.dialogs->MessageBox(&w, Gbk("备份配置失败！"), "");
  }
}

void OnBackupSettingsButton1(MainWindow& w) { BackupSettings(w); }

void CheckRequestLimitValue(MainWindow& w) {
  CheckUpperLimit(w, w.ui.超过点播数量, 9999, "999", "对不起，本软件最多只能控制100台机器！");
}

void CheckCallIntervalValue(MainWindow& w) {
  CheckUpperLimit(w, w.ui.呼叫相隔时间编辑框, 86000, "20",
                  "对不起，呼叫相隔不能大于1天时间！默认设置20秒！");
}

void BrowseMp3ReadFolder(MainWindow& w) { BrowseFolderInto(w, w.ui.MP3读取路径框); }
void BrowseMp3UploadFolder(MainWindow& w) { BrowseFolderInto(w, w.ui.MP3上传路径框); }

}  // namespace vexo
