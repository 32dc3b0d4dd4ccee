#pragma once
// The settings files: INI layout (sections in brackets, one key=value a line), GBK text.
// Paths are UTF-8 (the file system's); section names, keys and values are GBK bytes.
//
// Reading: the first section of the name, then its first key of the name (blanks around
// section and key names are ignored); the value is everything after the first "=" up to the
// line end, blanks included, so a file that only we have written reads back byte for byte
// (but for the euro sign, see below). A line ends at LF, and the CRs just before it belong to
// the line end (LF, CR LF and the CR CR LF of some editors all read the same). Lines starting
// with ";" or "#" are comments. One read is one pass over the file, which is read only when it
// is a regular file of at most 1 MiB: anything else (a named pipe, a device, a folder, a
// bigger file) reads as absent, and is not written either.
//
// Writing: section, key and value are written as pure GB18030 (AsGb18030: the logic's
// one-byte euro sign becomes A2 E3, which reads as the euro sign again), so that the file
// reads in every GB18030 tool; lookups take section and key in that same form. Every other
// byte of the file stays as it was; a missing key is added at the end of its section, a
// missing section at the end of the file, a missing file is created. The new content goes to
// a temporary file in the same folder, which is then renamed over the file, so a crash or
// kill at any moment leaves either the old or the new file, whole.
#include <functional>
#include <string>

namespace vexo {

// The value of `key` in `section`, or `default_value` when the file, section or key is absent
// or the file cannot be read.
std::string ReadIniValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::string& default_value = {});

// Sets `key` in `section` to `value`. False when nothing was written: the folder is missing or
// not writable, the path is a read-only file or not a file, or the section, key or value
// cannot be written in the layout (a line break in any of them, "=" in the key).
bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// Replaces the file at `path` with `bytes` through a temporary file and a rename in the same
// folder. False (and the file unchanged) when it cannot be done, as for WriteIniValue.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// Copies the file `from`, a regular file of at most the 1 MiB that a settings file may hold,
// over `to` the same way, a piece at a time. False when `from` cannot be read or is larger (also
// when it grows larger while it is copied), or `to` cannot be replaced or written whole (a full
// disk); `to` is then unchanged.
bool CopyFileAtomically(const std::string& from, const std::string& to);

// Hooks for tests; empty in the program.
struct SettingsFileHooks {
  std::function<void(const std::string& path, const std::string& section, const std::string& key)>
      on_read;
  std::function<void(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value)>
      on_write;
  // Runs when the temporary file is complete, just before the rename over `path`; returning
  // false stops there, as a crash at that moment would (the write then reports failure).
  std::function<bool(const std::string& path)> before_rename;
  // Runs when the file a copy reads from has been opened and its size looked at, before any of
  // it is read.
  std::function<void(const std::string& path)> after_open;
};
SettingsFileHooks& SettingsFileTestHooks();

}  // namespace vexo
