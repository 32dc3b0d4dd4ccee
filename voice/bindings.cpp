#include "app/bindings.h"
#include "app/main_window.h"

namespace vexo {

void BindVoice(MainWindow&) {}

}  // namespace vexo
