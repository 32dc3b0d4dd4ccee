#pragma once
#include <cstdint>
#include <string>

namespace vexo {

// The one media player. Paths are GBK texts; relative paths are taken against the current
// directory. Open replaces (and silences) the clip that was open; a file that cannot be opened
// leaves nothing open.
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  virtual void Open(const std::string& gbk_path) = 0;
  // Plays the open clip once from its beginning, without blocking.
  virtual void Play() = 0;
  // Length of the open clip in whole seconds, rounded up; 0 when nothing is open.
  virtual int32_t LengthSeconds() = 0;
  virtual void Stop() = 0;
};

}  // namespace vexo
