#pragma once
// A test that cannot run here, because something it needs is missing or did not start. Run by
// hand it says why and is skipped; under scripts/test.sh, which sets VEXO_TESTS_NEED_ALL, it
// fails saying why, so that a run that left a test out is not green.
#include <gtest/gtest.h>

#include <cstdlib>

namespace vexo {

inline bool EveryTestMustRun() {
  const char* value = std::getenv("VEXO_TESTS_NEED_ALL");
  return value != nullptr && *value != '\0';
}

}  // namespace vexo

// CANNOT_RUN_IF(condition, why): when `condition` holds, ends the test (in its body or its
// fixture's SetUp), skipped or failed as above; `why` is anything that streams into a message.
#define CANNOT_RUN_IF(condition, why)                                              \
  do {                                                                             \
    if (!(condition)) break;                                                       \
    if (::vexo::EveryTestMustRun()) {                                              \
      GTEST_FAIL() << why << " (VEXO_TESTS_NEED_ALL is set: every test must run)"; \
    }                                                                              \
    GTEST_SKIP() << why;                                                           \
  } while (false)
