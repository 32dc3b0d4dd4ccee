/*
 * Shows the two database messages as GBK texts, each with an empty second argument.
 */
#include "database/data_error.h"

#include "common/gbk.h"

namespace vexo {

void ShowDataError(Dialogs& dialogs, QWidget* parent) {
  dialogs.MessageBox(parent, Gbk("数据错误!!!"), "");
}

void ShowListReadError(Dialogs& dialogs, QWidget* parent) {
  dialogs.MessageBox(parent, Gbk("数据已保存，列表读取错误!!!"), "");
}

}  // namespace vexo
