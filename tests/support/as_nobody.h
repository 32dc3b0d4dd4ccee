#pragma once
// The superuser may write any file and folder: what a user who may not write is refused, a test
// run as the superuser sees only as another user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace vexo {

// Runs `fn` with the effective user nobody when the test runs as the superuser, as itself
// otherwise.
inline void AsNobody(const std::function<void()>& fn) {
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  fn();
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
}

}  // namespace vexo
