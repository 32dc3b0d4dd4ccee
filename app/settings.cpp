#include "app/settings.h"

#include "app/bindings.h"
#include "app/main_window.h"

namespace vexo {

void LoadSettings(MainWindow&) {}
void SaveSettings(MainWindow&) {}
void BindSettings(MainWindow&) {}

}  // namespace vexo
