/*
 * Reads and writes single key=value entries in an INI-style settings file, leaving every other
 * byte, comment and line ending as it was. Both paths split the file into lines with their
 * endings, then find the section's first header and the first matching key within it; GBK lead
 * bytes are skipped so that a trail byte never counts as "]". A write rebuilds the whole text and
 * replaces the file through a temporary file and a rename, which a test hook can veto.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vexo {
namespace {

struct Line {
  std::string text;    // without its line ending
  std::string ending;  // "\n", "\r\n" or empty (last line without a break)
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t nl = content.find('\n', start);
    Line line;
    if (nl == std::string::npos) {
      line.text = content.substr(start);
      start = content.size();
    } else {
      line.text = content.substr(start, nl - start);
      line.ending = "\n";
      start = nl + 1;
    }
    // A carriage return moves into the ending only when it ends the line, so "a\r\nb" gives "a"
    // with "\r\n" and "b" with none; a final newline adds no empty line.
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.ending = "\r" + line.ending;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The section name when the line is a section header. GBK-aware: the second byte of a
// double-byte character may be "]", which does not close the name.
std::optional<std::string> SectionOf(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i >= text.size() || text[i] != '[') return std::nullopt;
  const std::size_t begin = ++i;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ']') return Trim(text.substr(begin, i - begin));
    // A byte from 0x81 to 0xFE starts a two-byte character, so its second byte is skipped even
    // when it is "]"; an unclosed bracket makes no header.
    i += (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
  }
  return std::nullopt;
}

// The key of a key=value line, and where its value starts. ("=" is never the second byte of
// a GBK character.)
std::optional<std::string> KeyOf(const std::string& text, std::size_t* value_pos) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Comment and header lines are never keys, and a line without "=" is skipped; the key is
  // trimmed, but the value starts just after the first "=" untrimmed.
  if (i >= text.size() || text[i] == ';' || text[i] == '#' || text[i] == '[') return std::nullopt;
  const std::size_t eq = text.find('=', i);
  if (eq == std::string::npos) return std::nullopt;
  *value_pos = eq + 1;
  return Trim(text.substr(i, eq - i));
}

// Where the lines of `section` are: [first, end) after its header; nothing when absent.
bool FindSection(const std::vector<Line>& lines, const std::string& section, std::size_t* first,
                 std::size_t* end) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Only the first header with this name counts; the section runs to the next header or the end,
    // and lines before any header belong to no section.
    if (SectionOf(lines[i].text) != section) continue;
    std::size_t j = i + 1;
    while (j < lines.size() && !SectionOf(lines[j].text)) ++j;
    *first = i + 1;
    *end = j;
    return true;
  }
  return false;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Whether `c` occurs as a character of its own (not as the second byte of a GBK character).
bool HasGbkChar(const std::string& s, char c) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return true;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x81 && b <= 0xFE) ++i;
  }
  return false;
}

// Reads a whole regular file. Sets `*missing` when it does not exist.
bool ReadWholeFile(const std::string& path, std::string* out, bool* missing) {
  *missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  out->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    out->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so it repeats from where it stopped, and retries on
    // EINTR.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  // "a.ini" gives ".", "/a.ini" gives "/" and "cfg/a.ini" gives "cfg".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

SettingsFileHooks& SettingsFileTestHooks() {
  static SettingsFileHooks hooks;
  return hooks;
}

std::string ReadIniValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::string& default_value) {
  if (SettingsFileTestHooks().on_read) SettingsFileTestHooks().on_read(path, section, key);
  std::string content;
  bool missing = false;
  if (!ReadWholeFile(path, &content, &missing)) return default_value;
  const std::vector<Line> lines = SplitLines(content);
  std::size_t first = 0, end = 0;
  if (!FindSection(lines, section, &first, &end)) return default_value;
  for (std::size_t i = first; i < end; ++i) {
    std::size_t value_pos = 0;
    // The value keeps any blanks after "=": "k = 5" reads as " 5".
    if (KeyOf(lines[i].text, &value_pos) == key) return lines[i].text.substr(value_pos);
  }
  return default_value;
}

bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
  if (SettingsFileTestHooks().on_write) SettingsFileTestHooks().on_write(path, section, key, value);
  // Rejects whatever would not read back as the same section and key: line breaks, a "]" in the
  // name, "=" in the key, surrounding blanks, or a key that would parse as a comment or a header.
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || HasGbkChar(section, ']') || key.find('=') != std::string::npos ||
      Trim(key) != key || Trim(section) != section || key[0] == ';' || key[0] == '#' ||
      key[0] == '[') {
    return false;
  }
  std::string content;
  bool missing = false;
  // A file that does not exist is written from empty content; any other read failure stops the
  // write.
  if (!ReadWholeFile(path, &content, &missing) && !missing) return false;

  std::vector<Line> lines = SplitLines(content);
  std::string eol = "\n";
  // New lines end in CRLF when any existing line does, otherwise in LF.
  for (const Line& line : lines) {
    if (line.ending == "\r\n") {
      eol = "\r\n";
      break;
    }
  }
  const std::string entry = key + "=" + value;
  std::size_t first = 0, end = 0;
  if (FindSection(lines, section, &first, &end)) {
    bool replaced = false;
    std::size_t last_entry = first;  // insert after the section's last non-blank line
    // Only the first matching key is replaced; the loop stops there, so later duplicates stay.
    for (std::size_t i = first; i < end && !replaced; ++i) {
      std::size_t value_pos = 0;
      if (KeyOf(lines[i].text, &value_pos) == key) {
        lines[i].text = entry;
        replaced = true;
      }
      // The insertion point follows the last non-blank line, so for "[a]", "k=1", blank, "[b]" a
      // new key of a goes right after k=1, before the blank line.
      if (!Trim(lines[i].text).empty()) last_entry = i + 1;
    }
    if (!replaced) {
      // The line before the insertion may be the file's last line without a break; it gets one so
      // the entry starts its own line.
      if (last_entry > 0 && lines[last_entry - 1].ending.empty())
        lines[last_entry - 1].ending = eol;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last_entry), Line{entry, eol});
    }
  } else {
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
    lines.push_back(Line{"[" + section + "]", eol});
    lines.push_back(Line{entry, eol});
  }
  std::string out;
  out.reserve(content.size() + entry.size() + section.size() + 8);
  for (const Line& line : lines) out += line.text + line.ending;
  return WriteFileAtomically(path, out);
}

bool WriteFileAtomically(const std::string& path_in, const std::string& bytes) {
  std::string path = path_in;
  struct stat st {};
  mode_t mode = 0;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      // Replace the file the link points at, and keep the link.
      char* real = ::realpath(path.c_str(), nullptr);
      if (real == nullptr) return false;
      path = real;
      std::free(real);
      if (::stat(path.c_str(), &st) != 0) return false;
    }
    // A read-only settings file stays as it is, although its folder would allow a rename.
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0) return false;
    // The existing file's permission bits carry over to its replacement.
    mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    // The umask can only be read by setting it, so it is restored at once; with 022 a new file
    // gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  } else {
    return false;
  }

  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file sits in the target's folder, so the rename stays within one file system.
  std::string temp = FolderOf(path) + "/." + base + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // The data is flushed before the rename, and a failing close counts too, so the target is
  // replaced only by fully written bytes.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && SettingsFileTestHooks().before_rename) ok = SettingsFileTestHooks().before_rename(path);
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  // On any failure the temporary file is removed and the target is left as it was.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  std::string bytes;
  bool missing = false;
  // A missing source is a failure here, unlike the missing target in WriteIniValue.
  if (!ReadWholeFile(from, &bytes, &missing)) return false;
  return WriteFileAtomically(to, bytes);
}

}  // namespace vexo
