#pragma once
// How long the tests with real parts (sockets, processes) wait for what they expect: far more
// than it takes on a machine loaded with other work, and well inside the 300 s that CTest gives
// each test, so that a failure is reported rather than timed out.
namespace vexo {

constexpr int kDeadlineMs = 60000;

}  // namespace vexo
