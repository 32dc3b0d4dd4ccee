#pragma once
// A whole MainWindow on the virtual loop with recording fakes.
#include <gtest/gtest.h>

#include <QPointer>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "support/child_process.h"
#include "window/main_window.h"

namespace vexo {

// How a way out of the program went, run in a child process: `code` is the exit code (-1: it
// did not end the program), `after` what the test read in the child once it had ended.
template <typename After>
struct ExitOutcome {
  std::string failure;  // why the child did not finish well; empty when it did
  int code = -1;
  After after{};
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the creation sequence, as at start-up.
  void Create();
  // Runs `fn`, which is expected to end the program, in a forked child, and then `read`, which
  // gives back what the test looks at afterwards (plain values). The fake exit throws through
  // Qt's frames, which unwind without running destructors, so what they held is never freed:
  // that stays in the child, which ends with it, and this process goes on intact.
  template <typename After, typename Fn, typename Read>
  ExitOutcome<After> ExitInChild(Fn&& fn, Read&& read) {
    static_assert(std::is_trivially_copyable_v<After>);
    struct Seen {
      int code;
      After after;
    };
    const ChildOutcome child = RunInChild([&] {
      Seen seen{-1, {}};
      try {
        fn();
      } catch (const ProgramExit& e) {
        seen.code = e.code;
      }
      seen.after = read();
      return std::string(reinterpret_cast<const char*>(&seen), sizeof seen);
    });
    ExitOutcome<After> outcome{child.failure};
    if (outcome.failure.empty() && child.told.size() != sizeof(Seen)) {
      outcome.failure = "told " + std::to_string(child.told.size()) + " bytes";
    }
    if (!outcome.failure.empty()) return outcome;
    Seen seen;
    std::memcpy(&seen, child.told.data(), sizeof seen);
    outcome.code = seen.code;
    outcome.after = seen.after;
    return outcome;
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
