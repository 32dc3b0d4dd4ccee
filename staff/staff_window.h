#pragma once
#include <QDialog>

#include "ui_StaffWindow.h"

namespace vexo {

// The staff records window, opened as a modal dialog.
class StaffWindow : public QDialog {
  Q_OBJECT
 public:
  StaffWindow();
  Ui::StaffWindowForm ui;
};

}  // namespace vexo
