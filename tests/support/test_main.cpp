#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/fonts.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  vexo::InstallFonts();
  return RUN_ALL_TESTS();
}
