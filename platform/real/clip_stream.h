#pragma once
// The stream SDL_mixer's decoders read a clip through: the clip file's bytes, as many as it held
// when it was opened (what is written to it later is not part of the clip), or a header of our
// own followed by the stretch of the file that holds the sound.
#include <SDL_rwops.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexo {

// Reads `n` bytes at `offset`; fewer only at the file's end or on an error.
size_t ReadAt(int fd, int64_t offset, void* to, size_t n);

// A stream of the open file `fd`, which it takes: closing the stream closes the file. It reads
// `head`, then the file's `size` bytes from `from` on. A seek outside the positions 0 to
// INT64_MAX is refused and leaves the position where it was. Null (the file closed) when SDL has
// no stream to give.
SDL_RWops* ClipStream(int fd, int64_t size, std::string head = {}, int64_t from = 0);

}  // namespace vexo
