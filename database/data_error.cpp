#include "database/data_error.h"

#include "common/gbk.h"

namespace vexo {

void ShowDataError(Dialogs& dialogs, QWidget* parent) {
  dialogs.MessageBox(parent, Gbk("数据错误!!!"), "");
}

}  // namespace vexo
