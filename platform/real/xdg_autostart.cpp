// The autostart value as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/<name>.desktop
// (default ~/.config/autostart), whose Exec line holds the value and whose Path line the folder
// of the program it names. Names and values are UTF-8
// (file-system text): the value is a program path.
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/ini_file.h"
#include "platform/real/backends.h"

namespace vexo {
namespace {

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts; otherwise the default.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  const std::string h =
      (home != nullptr && home[0] != '\0') ? home : QDir::homePath().toStdString();
  return h + "/.config";
}

std::string EntryPath(const std::string& name) {
  return ConfigHome() + "/autostart/" + name + ".desktop";
}

// Escapes of the "string" value type, applied to the whole line value.
std::string EscapeString(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  if (!out.empty() && out[0] == ' ') out.replace(0, 1, "\\s");
  return out;
}

std::string UnescapeString(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    switch (n) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += n;
    }
  }
  return out;
}

// The program path as one Exec argument: quoted when it holds a reserved character, with
// " ` $ \ escaped inside the quotes; "%" doubled (it starts a field code).
std::string QuoteExecArgument(const std::string& arg) {
  const bool quote = arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string out = quote ? "\"" : "";
  for (char c : arg) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// Undoes the quoting; the command line is otherwise kept as it stands.
std::string UnquoteExec(const std::string& exec) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\' && i + 1 < exec.size()) {
      out += exec[++i];
    } else {
      out += c;
    }
  }
  return out;
}

std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool UsableName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\n\r") == std::string::npos && name != "." &&
         name != "..";
}

class XdgAutostart final : public Autostart {
 public:
  std::string Read(const std::string& name) override {
    if (!UsableName(name)) return {};
    std::ifstream file(EntryPath(name), std::ios::binary);
    if (!file) return {};
    std::string line;
    bool in_entry = false;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string t = TrimBlanks(line);
      if (!t.empty() && t[0] == '[') {
        in_entry = t == "[Desktop Entry]";
        continue;
      }
      if (!in_entry) continue;
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos || TrimBlanks(line.substr(0, eq)) != "Exec") continue;
      std::string value = line.substr(eq + 1);
      value.erase(0, value.find_first_not_of(" \t") == std::string::npos
                         ? value.size()
                         : value.find_first_not_of(" \t"));
      return UnquoteExec(UnescapeString(value));
    }
    return {};
  }

  bool Write(const std::string& name, const std::string& value) override {
    if (!UsableName(name)) return false;
    const std::string path = EntryPath(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return false;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << EscapeString(name) << "\n"
          << "Exec=" << EscapeString(QuoteExecArgument(value)) << "\n";
    // The program's folder as its working directory: vexo.mdb and the relative clip paths of
    // the settings are found there, not in the home folder the session starts programs in.
    const std::size_t slash = value.rfind('/');
    if (slash != std::string::npos) {
      entry << "Path=" << EscapeString(slash == 0 ? "/" : value.substr(0, slash)) << "\n";
    }
    entry << "Terminal=false\n";
    return WriteFileAtomically(path, entry.str());
  }
};

}  // namespace

std::unique_ptr<Autostart> MakeXdgAutostart() { return std::make_unique<XdgAutostart>(); }

}  // namespace vexo
