#include <QApplication>
#include <QFont>

#include "app/fonts.h"
#include "app/lifetime.h"
#include "app/translation.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (!vexo::DesktopDisplayReachable()) return 1;
  vexo::ChooseRealEventDispatcher();
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(vexo);  // the pictures live in the static core library
  vexo::InstallFonts();
  vexo::InstallChineseTranslation();
  auto platform = vexo::MakeRealPlatform();
  vexo::SetCurrentEventLoop(platform->loop);
  return vexo::ProgramEntry(*platform);
}
