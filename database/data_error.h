#pragma once
// The messages of the database steps: one that failed, and a change that was saved but whose
// list could not be read again.
#include "platform/dialogs.h"

class QWidget;

namespace vexo {

// The message box "数据错误!!!" over `parent`: the database did not open at start-up, or did
// not carry out a statement of the timetable editor or the staff window.
void ShowDataError(Dialogs& dialogs, QWidget* parent);
// The message box "数据已保存，列表读取错误!!!" over `parent`: the database carried out a
// statement of the timetable editor or the staff window, but its table could not be read again
// for the list. The change is made; it is not to be made again.
void ShowListReadError(Dialogs& dialogs, QWidget* parent);

}  // namespace vexo
