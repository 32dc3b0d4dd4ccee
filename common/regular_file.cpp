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

}  // namespace vexo
