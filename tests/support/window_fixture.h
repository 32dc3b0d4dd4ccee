#pragma once
// A whole MainWindow on the virtual loop with recording fakes.
#include <QPointer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/fake/fake_platform.h"

namespace vexo {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the creation sequence, as at start-up.
  void Create();
  // Runs `fn`, which is expected to end the program; returns the exit code (-1: it did not).
  template <typename Fn>
  int ExitCodeOf(Fn&& fn) {
    try {
      fn();
    } catch (const ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
  // GBK text of the log box.
  std::string LogText() const;
  // The message boxes shown, as "text | title" (only "text" when it has none) in UTF-8.
  std::vector<std::string> Messages() const;

  FakePlatform p;
  VirtualEventLoop& loop = p.virtual_loop;
  QPointer<MainWindow> w;
};

}  // namespace vexo
