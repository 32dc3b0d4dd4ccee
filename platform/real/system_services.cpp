#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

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
    // Ends at once, also from inside nested waits; the X server drops our windows and icon.
    ::_exit(code);
  }
};

}  // namespace

std::unique_ptr<Launcher> MakeProcessLauncher() { return std::make_unique<ProcessLauncher>(); }
std::unique_ptr<Files> MakeFiles() { return std::make_unique<RealFiles>(); }
std::unique_ptr<Terminator> MakeTerminator() { return std::make_unique<ProcessTerminator>(); }

}  // namespace vexo
