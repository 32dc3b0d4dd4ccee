/*
 * Builds an SDL_RWops that presents an in-memory head followed by a stretch of an open file, as
 * one continuous stream for decoders. ClipStream allocates the stream together with a ClipFile
 * that holds the descriptor, head, file offset, total size and position. The seek, read and size
 * callbacks work only on that ClipFile. They read the head from memory and the rest through
 * ReadAt's positioned reads, so the descriptor's own offset never moves. ClipClose closes the
 * descriptor and frees both objects, and every write is refused.
 */
#include "platform/real/clip_stream.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vexo {
namespace {

// Positions count in stream terms, with the head first. A seek may leave position past size, and
// reads there return nothing.
struct ClipFile {
  int fd;
  std::string head;
  int64_t from;  // where the file's bytes after the head start
  int64_t size;  // of the whole stream: head and file bytes
  int64_t position;
};

ClipFile& Clip(SDL_RWops* stream) { return *static_cast<ClipFile*>(stream->hidden.unknown.data1); }

Sint64 SDLCALL ClipSize(SDL_RWops* stream) { return Clip(stream).size; }

Sint64 SDLCALL ClipSeek(SDL_RWops* stream, Sint64 offset, int whence) {
  ClipFile& clip = Clip(stream);
  const int64_t from = whence == RW_SEEK_CUR   ? clip.position
                       : whence == RW_SEEK_END ? clip.size
                                               : 0;
  // Refuses a negative result or an overflow. With position 10, an offset of -11 from the current
  // position is refused. SDL_SetError's result reports the failure, and the position is left
  // unchanged.
  if (offset < -from || offset > INT64_MAX - from) return SDL_SetError("seek out of the clip");
  clip.position = from + offset;
  return clip.position;
}

size_t SDLCALL ClipRead(SDL_RWops* stream, void* to, size_t object_size, size_t objects) {
  ClipFile& clip = Clip(stream);
  // A zero object size would divide by zero below.
  if (object_size == 0 || clip.position >= clip.size) return 0;
  const auto left = static_cast<uint64_t>(clip.size - clip.position);
  // Only whole objects are read. With 10 bytes left and 5 objects of 4 bytes asked for, 2 objects
  // (8 bytes) are read.
  const size_t whole = static_cast<size_t>(std::min<uint64_t>(objects, left / object_size));
  const size_t wanted = whole * object_size;
  size_t got = 0;
  const auto head = static_cast<int64_t>(clip.head.size());
  if (clip.position < head) {
    got = std::min(wanted, static_cast<size_t>(head - clip.position));
    std::memcpy(to, clip.head.data() + clip.position, got);
  }
  if (got < wanted) {
    // Example: with a 44-byte head, from at 1000, position 40 and 8 bytes wanted, 4 bytes come
    // from the head and the rest from file offset 1000.
    const int64_t at = clip.from + (clip.position + static_cast<int64_t>(got) - head);
    got += ReadAt(clip.fd, at, static_cast<char*>(to) + got, wanted - got);
  }
  // A short file read advances the position only by the bytes read. The result counts whole
  // objects only.
  clip.position += static_cast<int64_t>(got);
  return got / object_size;
}

size_t SDLCALL ClipWrite(SDL_RWops*, const void*, size_t, size_t) {
  SDL_SetError("a clip is not written");
  return 0;
}

// Frees everything the stream holds; the stream pointer must not be used afterwards.
int SDLCALL ClipClose(SDL_RWops* stream) {
  ::close(Clip(stream).fd);
  delete &Clip(stream);
  SDL_FreeRW(stream);
  return 0;
}

}  // namespace

// Reads `n` bytes at `offset`; fewer only at the file's end or on an error.
size_t ReadAt(int fd, int64_t offset, void* to, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, static_cast<char*>(to) + done, n - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
    // Interrupted reads are retried. Zero means end of file, and any other error stops with what
    // has been read so far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

SDL_RWops* ClipStream(int fd, int64_t size, std::string head, int64_t from) {
  SDL_RWops* stream = SDL_AllocRW();
  // The descriptor is closed even here, so ownership always passes to this call.
  if (!stream) {
    ::close(fd);
    return nullptr;
  }
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->size = ClipSize;
  stream->seek = ClipSeek;
  stream->read = ClipRead;
  stream->write = ClipWrite;
  stream->close = ClipClose;
  const auto whole = static_cast<int64_t>(head.size()) + size;
  stream->hidden.unknown.data1 = new ClipFile{fd, std::move(head), from, whole, 0};
  return stream;
}

}  // namespace vexo
