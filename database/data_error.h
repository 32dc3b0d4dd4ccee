#pragma once
// The one message of every failed database step.
#include "platform/dialogs.h"

class QWidget;

namespace vexo {

// The message box "数据错误!!!" over `parent`: the database did not open at start-up, or did
// not carry out a statement of the timetable editor or the staff window.
void ShowDataError(Dialogs& dialogs, QWidget* parent);

}  // namespace vexo
