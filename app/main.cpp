#include <QApplication>
#include <QFont>
#include <optional>

#include "app/fonts.h"
#include "app/lifetime.h"
#include "app/translation.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vexo::ReserveSeatDescriptors();
  std::optional<vexo::DesktopDisplayHold> display = vexo::DesktopDisplayReachable();
  if (!display) return 1;
  vexo::ChooseRealEventDispatcher();
  QApplication app(argc, argv);
  // Qt has its own connection now: the check's may close without the X server resetting.
  display->Close();
  Q_INIT_RESOURCE(vexo);  // the pictures live in the static core library
  vexo::InstallFonts();
  vexo::InstallChineseTranslation();
  auto platform = vexo::MakeRealPlatform();
  vexo::SetCurrentEventLoop(platform->loop);
  return vexo::ProgramEntry(*platform);
}
