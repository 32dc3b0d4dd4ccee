#pragma once
// Running a part of a test that might hang in a child process, which the test ends by its pid
// when it neither finishes in time nor stays within a bound of memory: a hang fails the test
// instead of blocking it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include "support/pump.h"

namespace vexo {

struct ChildOutcome {
  std::string failure;  // why the child did not finish well; empty when it did
  std::string told;     // what it gave back
};

// Runs `work` in a forked child and gives back the text it returned: a few hundred bytes, which
// the pipe holds until the child has ended. The child is ended when it takes longer than
// `deadline_ms` or grows beyond `max_resident_bytes`.
inline ChildOutcome RunInChild(const std::function<std::string()>& work,
                               int deadline_ms = kDeadlineMs,
                               int64_t max_resident_bytes = int64_t{1} << 30) {
  int result[2];
  if (pipe(result) != 0) return {"could not make a pipe", ""};
  const pid_t child = fork();
  if (child < 0) {
    close(result[0]);
    close(result[1]);
    return {"could not fork", ""};
  }
  if (child == 0) {
    close(result[0]);
    // An exception out of `work` ends the child as it would end the program (std::terminate),
    // and never returns into the child's copy of the test program, which would run on.
    std::string told;
    try {
      told = work();
    } catch (...) {
      std::terminate();
    }
    (void)!write(result[1], told.data(), told.size());
    _exit(0);
  }
  close(result[1]);
  const std::string statm = "/proc/" + std::to_string(child) + "/statm";
  const long page = sysconf(_SC_PAGESIZE);
  QDeadlineTimer deadline(deadline_ms);
  int status = 0;
  ChildOutcome outcome;
  while (waitpid(child, &status, WNOHANG) == 0) {
    long size = 0, resident = 0;
    std::ifstream(statm) >> size >> resident;
    if (int64_t{resident} * page > max_resident_bytes) {
      outcome.failure =
          "grew beyond " + std::to_string(max_resident_bytes >> 20) + " MiB of memory";
    } else if (deadline.hasExpired()) {
      outcome.failure = "did not return within " + std::to_string(deadline_ms / 1000) + " s";
    }
    if (!outcome.failure.empty()) {
      kill(child, SIGKILL);  // our own child, by its pid
      waitpid(child, &status, 0);
      break;
    }
    QThread::msleep(10);
  }
  char buffer[4096];
  for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) outcome.told.append(buffer, n);
  close(result[0]);
  if (outcome.failure.empty()) {
    if (WIFSIGNALED(status)) {
      outcome.failure = "died of signal " + std::to_string(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      outcome.failure = "ended with status " + std::to_string(WEXITSTATUS(status));
    }
  }
  return outcome;
}

// For a child of RunInChild: holds its address space to `beyond_bytes` more than it has now, so
// that taking memory that a file's size tells, say, fails as on a small machine (std::bad_alloc)
// rather than leaves it to the resident bound. Not under the address sanitizer, which maps
// terabytes of its own; the resident bound is all there is there.
inline void LimitAddressSpace(int64_t beyond_bytes) {
#if defined(__SANITIZE_ADDRESS__)
  (void)beyond_bytes;
#else
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const auto space = static_cast<rlim_t>(int64_t{pages} * sysconf(_SC_PAGESIZE) + beyond_bytes);
  const rlimit limit{space, space};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace vexo
