/*
 * Opens a path only when what was opened is a regular file within a size bound, then reads it in
 * 64 KiB pieces that stop once the running total passes that bound. ReadRegularFile joins the two
 * and closes the descriptor itself, while a caller of OpenRegularFile must close it.
 */
#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexo {

std::optional<OpenedFile> OpenRegularFile(const std::string& path, int64_t max_bytes,
                                          bool* missing) {
  if (missing) *missing = false;
  // O_NONBLOCK keeps the open of a named pipe without a writer from waiting; the fstat check below
  // then refuses it as not regular.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > max_bytes) {
    ::close(fd);
    return std::nullopt;
  }
  return OpenedFile{fd, static_cast<int64_t>(st.st_size)};
}

bool ReadInPieces(int fd, int64_t max_bytes, const std::function<bool(std::string_view)>& take) {
  char piece[65536];
  int64_t read_so_far = 0;
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    read_so_far += n;
    // With max_bytes 100 and pieces of 64 then 40 bytes, the total 104 fails here before the
    // second piece reaches take.
    if (read_so_far > max_bytes) return false;  // it grew while we read
    if (!take(std::string_view(piece, static_cast<std::size_t>(n)))) return false;
  }
}

bool ReadRegularFile(const std::string& path, std::string* out, bool* missing, int64_t max_bytes) {
  const std::optional<OpenedFile> file = OpenRegularFile(path, max_bytes, missing);
  if (!file) return false;
  out->clear();
  out->reserve(static_cast<std::size_t>(file->size));
  const bool read = ReadInPieces(file->fd, max_bytes, [out](std::string_view piece) {
    out->append(piece);
    return true;
  });
  ::close(file->fd);
  return read;
}

}  // namespace vexo
