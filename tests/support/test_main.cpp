#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/fonts.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // The event dispatcher of the program, also under the real parts' tests (hot key, TCP).
  vexo::ChooseRealEventDispatcher();
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(vexo);  // the pictures live in the static core library
  QApplication::setQuitOnLastWindowClosed(false);
  vexo::InstallFonts();
  return RUN_ALL_TESTS();
}
