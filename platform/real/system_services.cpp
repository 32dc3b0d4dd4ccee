#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define VEXO_CHECK_LEAKS_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_CHECK_LEAKS_AT_EXIT 1
#endif
#endif
#if defined(VEXO_CHECK_LEAKS_AT_EXIT)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/real/backends.h"

namespace vexo {
namespace {

class ProcessLauncher final : public Launcher {
 public:
  bool StartDetached(const std::string& program, const std::vector<std::string>& args) override {
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
  }
};

class RealFiles final : public Files {
 public:
  std::string ProgramFolder() override {
    return QCoreApplication::applicationDirPath().toStdString();
  }
};

class ProcessTerminator final : public Terminator {
 public:
  [[noreturn]] void Exit(int code) override {
    std::fflush(nullptr);
#if defined(VEXO_CHECK_LEAKS_AT_EXIT)
    // The immediate exit skips the sanitizer's own check at exit: look for leaks here, while
    // everything still in use is reachable. Leaks end the process with the sanitizer's code.
    __lsan_do_leak_check();
#endif
    // Ends at once, also from inside nested waits; the X server drops our windows and icon.
    ::_exit(code);
  }
};

}  // namespace

std::unique_ptr<Launcher> MakeProcessLauncher() { return std::make_unique<ProcessLauncher>(); }
std::unique_ptr<Files> MakeFiles() { return std::make_unique<RealFiles>(); }
std::unique_ptr<Terminator> MakeTerminator() { return std::make_unique<ProcessTerminator>(); }

}  // namespace vexo
