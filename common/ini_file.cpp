#include "common/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "common/gbk.h"
#include "common/regular_file.h"

namespace vexo {
namespace {

// Settings files are a few kilobytes; a bigger one is not ours and reads as absent.
constexpr int64_t kMaxSettingsFileBytes = int64_t{1} << 20;

// One line of a file's content: its text is [begin, text_end), its line end [text_end, end).
// The line end is the LF and every CR just before it (LF, CR LF, CR CR LF, ...), or the CRs
// at the end of a last line without LF.
struct LineSpan {
  std::size_t begin = 0, text_end = 0, end = 0;
  bool HasLineFeed(std::string_view content) const {
    return end > begin && content[end - 1] == '\n';
  }
};

// The line that starts at `*pos`, and `*pos` moved past it; false at the end of the content.
bool NextLine(std::string_view content, std::size_t* pos, LineSpan* line) {
  if (*pos >= content.size()) return false;
  line->begin = *pos;
  const std::size_t nl = content.find('\n', *pos);
  line->end = nl == std::string_view::npos ? content.size() : nl + 1;
  std::size_t text_end = nl == std::string_view::npos ? content.size() : nl;
  while (text_end > line->begin && content[text_end - 1] == '\r') --text_end;
  line->text_end = text_end;
  *pos = line->end;
  return true;
}

std::string_view TextOf(std::string_view content, const LineSpan& line) {
  return content.substr(line.begin, line.text_end - line.begin);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The section name when the line is a section header. GBK-aware: the second byte of a
// double-byte character may be "]", which does not close the name.
std::optional<std::string_view> SectionOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i >= text.size() || text[i] != '[') return std::nullopt;
  const std::size_t begin = ++i;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ']') return Trim(text.substr(begin, i - begin));
    i += (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
  }
  return std::nullopt;
}

// The key of a key=value line, and where its value starts. ("=" is never the second byte of
// a GBK character.)
std::optional<std::string_view> KeyOf(std::string_view text, std::size_t* value_pos) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i >= text.size() || text[i] == ';' || text[i] == '#' || text[i] == '[') return std::nullopt;
  const std::size_t eq = text.find('=', i);
  if (eq == std::string_view::npos) return std::nullopt;
  *value_pos = eq + 1;
  return Trim(text.substr(i, eq - i));
}

// Where `key` of `section` is, in one pass over the content: the first section of the name,
// its first line of the key, and the last line of the section that is not blank (the header
// when there is none).
struct KeyPlace {
  bool section_found = false;
  bool key_found = false;
  LineSpan key_line;
  LineSpan last_filled;
  std::size_t value_pos = 0;  // in the key line's text
};

KeyPlace FindKey(std::string_view content, std::string_view section, std::string_view key) {
  KeyPlace place;
  std::size_t pos = 0;
  LineSpan line;
  for (;;) {
    // Empty lines at once, a run of them in one step: a file may hold millions.
    pos = content.find_first_not_of('\n', pos);
    if (pos == std::string_view::npos || !NextLine(content, &pos, &line)) break;
    const std::string_view text = TextOf(content, line);
    const auto header = SectionOf(text);
    if (!place.section_found) {
      if (header == section) {
        place.section_found = true;
        place.last_filled = line;
      }
      continue;
    }
    if (header) break;  // the end of the section
    std::size_t value_pos = 0;
    if (KeyOf(text, &value_pos) == key) {
      place.key_found = true;
      place.key_line = line;
      place.value_pos = value_pos;
      return place;
    }
    if (!Trim(text).empty()) place.last_filled = line;
  }
  return place;
}

// The line end for lines we add: CR LF when the file has any CR before a LF, else LF.
std::string EndOfLineOf(std::string_view content) {
  return content.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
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

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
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
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Replaces the file at `path` with what `write_content` puts into the temporary file (given
// open for writing) through a rename in the same folder; see WriteFileAtomically.
bool ReplaceFileAtomically(const std::string& path_in,
                           const std::function<bool(int fd)>& write_content) {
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
    mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  } else {
    return false;
  }

  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = FolderOf(path) + "/." + base + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0 && write_content(fd) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && SettingsFileTestHooks().before_rename) ok = SettingsFileTestHooks().before_rename(path);
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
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
  if (!ReadRegularFile(path, &content, &missing, kMaxSettingsFileBytes)) return default_value;
  const KeyPlace place = FindKey(content, AsGb18030(section), AsGb18030(key));
  if (!place.key_found) return default_value;
  return std::string(TextOf(content, place.key_line).substr(place.value_pos));
}

bool WriteIniValue(const std::string& path, const std::string& section_gbk,
                   const std::string& key_gbk, const std::string& value_gbk) {
  if (SettingsFileTestHooks().on_write) {
    SettingsFileTestHooks().on_write(path, section_gbk, key_gbk, value_gbk);
  }
  const std::string section = AsGb18030(section_gbk), key = AsGb18030(key_gbk),
                    value = AsGb18030(value_gbk);
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || HasGbkChar(section, ']') || key.find('=') != std::string::npos ||
      Trim(key) != key || Trim(section) != section || key[0] == ';' || key[0] == '#' ||
      key[0] == '[') {
    return false;
  }
  // A file that does not read (too big, not a regular file) is not replaced: that would lose
  // whatever else it holds.
  std::string content;
  bool missing = false;
  if (!ReadRegularFile(path, &content, &missing, kMaxSettingsFileBytes) && !missing) return false;

  const std::string entry = key + "=" + value;
  const KeyPlace place = FindKey(content, section, key);
  std::string out;
  out.reserve(content.size() + entry.size() + section.size() + 8);
  const std::string_view all(content);
  if (place.key_found) {
    // The line's text is replaced; its line end stays.
    out.append(all.substr(0, place.key_line.begin));
    out += entry;
    out.append(all.substr(place.key_line.text_end));
  } else {
    const std::string eol = EndOfLineOf(content);
    if (place.section_found) {
      // After the section's last line that is not blank.
      const LineSpan& after = place.last_filled;
      out.append(all.substr(0, after.end));
      if (!after.HasLineFeed(all)) out += eol;
      out += entry + eol;
      out.append(all.substr(after.end));
    } else {
      out = content;
      if (!out.empty() && out.back() != '\n') out += eol;
      out += "[" + section + "]" + eol + entry + eol;
    }
  }
  return WriteFileAtomically(path, out);
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  return ReplaceFileAtomically(path, [&bytes](int fd) { return WriteAll(fd, bytes); });
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  // No bigger than a settings file that is read: a larger one is none, and a copy of it would
  // hold the window while it is written. It is copied a piece at a time, and no further than
  // that size when another program makes the file grow meanwhile.
  const std::optional<OpenedFile> source = OpenRegularFile(from, kMaxSettingsFileBytes);
  if (!source) return false;
  if (SettingsFileTestHooks().after_open) SettingsFileTestHooks().after_open(from);
  const bool copied = ReplaceFileAtomically(to, [&source](int fd) {
    return ReadInPieces(source->fd, kMaxSettingsFileBytes,
                        [fd](std::string_view piece) { return WriteAll(fd, piece); });
  });
  ::close(source->fd);
  return copied;
}

}  // namespace vexo
