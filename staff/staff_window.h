#pragma once
// StaffWindow: the staff records window. It holds its generated form (every visual control under
// its own name), its own recordset and dialog, and the drop target of the photo; it borrows
// MainWindow's database connection, platform and list column count.
#include <QDialog>

#include "database/database.h"
#include "staff/file_drop_target.h"
#include "ui_StaffWindow.h"
#include "window/main_window.h"

namespace vexo {

class StaffWindow : public QDialog {
  Q_OBJECT
 public:
  // A window without an owner; `main` lends its connection 数据库连接1 and its platform.
  explicit StaffWindow(MainWindow& main);

  MainWindow& main;
  Ui::StaffWindowForm ui;

  // Non-visual controls.
  Recordset 记录集2;
  OpenFileDialogControl 通用对话框2;
  FileDropTarget 拖放对象;
};

}  // namespace vexo
