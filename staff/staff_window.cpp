#include "staff/staff_window.h"

namespace vexo {

StaffWindow::StaffWindow() {
  ui.setupUi(this);
  setFixedSize(633, 478);
}

}  // namespace vexo
