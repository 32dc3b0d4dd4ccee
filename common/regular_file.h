#pragma once
// Opening the file a path names for reading, the one way the program does it: the clip player,
// the staff photo and the settings reader open only regular files, and nothing a path may name
// instead (a named pipe, a device, a folder) holds them up or is read without end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

struct OpenedFile {
  int fd;        // open for reading; the caller closes it
  int64_t size;  // in bytes, when it was opened
};

// Opens the file `path` names when it is a regular file of at most `max_bytes`. The open does not
// wait (a named pipe without writer would), and the type and size are those of what was opened,
// not of the path, which another program may have pointed elsewhere by then. Nothing for
// anything else; `*missing`, when given, tells whether the path names nothing at all.
std::optional<OpenedFile> OpenRegularFile(const std::string& path, int64_t max_bytes,
                                          bool* missing = nullptr);

// Reads what is left of the open file `fd`, a piece of at most 64 KiB at a time, handing each
// piece to `take`. False for a read error, a piece that `take` refuses, or a file that holds
// more than `max_bytes` (one that grew since its size was looked at): it stops reading at once
// then, having handed on no byte beyond `max_bytes`.
bool ReadInPieces(int fd, int64_t max_bytes, const std::function<bool(std::string_view)>& take);

// Reads into `*out` the whole file `path` names, opened as OpenRegularFile opens it, when it is
// and stays a regular file of at most `max_bytes`; false for anything else or a read error.
// `*missing`, when given, tells whether the path names nothing at all. The read holds the whole
// file in memory, up to `max_bytes`: the caller's bound of what it keeps, never one beyond what
// it can hold.
bool ReadRegularFile(const std::string& path, std::string* out, bool* missing, int64_t max_bytes);

}  // namespace vexo
