#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexo {

std::optional<OpenedFile> OpenRegularFile(const std::string& path, int64_t max_bytes,
                                          bool* missing) {
  if (missing) *missing = false;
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

bool ReadRegularFile(const std::string& path, std::string* out, bool* missing, int64_t max_bytes) {
  const std::optional<OpenedFile> file = OpenRegularFile(path, max_bytes, missing);
  if (!file) return false;
  out->clear();
  out->reserve(static_cast<std::size_t>(file->size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file->fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(file->fd);
      return false;
    }
    if (static_cast<int64_t>(out->size()) + n > max_bytes) {  // it grew while we read
      ::close(file->fd);
      return false;
    }
    out->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(file->fd);
  return true;
}

}  // namespace vexo
