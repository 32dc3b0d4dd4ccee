#pragma once
// MainWindow: the one main window and the store of every setting and working value. The
// generated form holds the visual controls under their own names; the non-visual controls and
// the shared values are members here. Handlers are plain functions taking the window.
#include <QMenu>
#include <QTextCursor>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/platform.h"
#include "ui_MainWindow.h"

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;

namespace vexo {

// The open-file dialog control: it remembers where it was left, for the next use.
struct OpenFileDialogControl {
  std::string file_name;  // GBK full path of the last file chosen
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(Platform& platform);
  ~MainWindow() override;

  Platform& platform;
  Ui::MainWindowForm ui;

  // Frame controls made in code (they have no place in a plain form).
  QToolBar* 工具条1 = nullptr;
  std::vector<QAction*> toolbar_entries;  // by 0-based index, separators counted (BindShell)
  QStatusBar* 状态条1 = nullptr;
  QLabel* status_parts[2] = {nullptr, nullptr};
  QMenu 显示;
  QMenu 右键菜单;

  // Non-visual controls.
  MediaPlayer& 媒体播放1;
  TcpServer& 服务器1;
  Mixer& 主系统音量;
  std::unique_ptr<Timer> 时钟1;
  std::unique_ptr<Timer> 时钟2;
  std::unique_ptr<Timer> 时钟3;
  OpenFileDialogControl 通用对话框1;
  DatabaseConnection 数据库连接1;
  Recordset 记录集1;

  // Values shared between routines.
  std::string PortSettingText;
  std::string LastClientAddress;
  int32_t LockOutCountdown = 0;
  int32_t ListColumnCount = 0;
  std::string WebTimeAddress;  // GBK; set by LoadSettings

  // Kept at the end of 状态编辑框, where every log line goes, and the lines that go there at the
  // end of this pass of window events (callserver/call_server.h).
  QTextCursor log_end;
  QString log_pending;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// Status bar parts 0 and 1, as GBK texts.
void SetStatusPart(MainWindow& w, int part, const std::string& gbk);
std::string StatusPart(const MainWindow& w, int part);

}  // namespace vexo
