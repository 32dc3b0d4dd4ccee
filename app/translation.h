#pragma once

namespace vexo {

// Qt's own texts (the buttons of message boxes, the file and folder dialogs) in Chinese, as
// every caption of the program is, whatever the machine's locale. False when Qt's Chinese
// translation is not installed; the standard texts then stay English.
bool InstallChineseTranslation();

}  // namespace vexo
