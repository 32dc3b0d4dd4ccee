#pragma once
#include <string>
#include <vector>

namespace vexo {

// System-wide hot key; nothing in the system handles it.
class HotKey {
 public:
  virtual ~HotKey() = default;
  // modifiers: 1 Alt, 2 Ctrl (3 both); key: a virtual-key code (88 is X).
  virtual void Register(int modifiers, int key) = 0;
};

// The autostart value: one named text value.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual std::string Read(const std::string& name) = 0;  // empty when absent
  virtual bool Write(const std::string& name, const std::string& value) = 0;
};

// Starts a program without waiting for it; never through a shell.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual bool StartDetached(const std::string& program, const std::vector<std::string>& args) = 0;
};

// File services. Paths are UTF-8 (the file system's); relative paths are against the
// current directory.
class Files {
 public:
  virtual ~Files() = default;
  // Folder that holds the running program file, without a trailing slash.
  virtual std::string ProgramFolder() = 0;
};

// Ends the process at once with an exit code.
class Terminator {
 public:
  virtual ~Terminator() = default;
  [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace vexo
