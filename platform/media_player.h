#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vexo {

// How one play of a clip ended, as far as a wait for it needs to know.
struct ClipEnd {
  // Set on the window thread once the clip has played to its end by itself (not stopped, not cut
  // off by the next clip): the whole seconds of sound it held, rounded up as LengthSeconds is.
  std::optional<int32_t> sound_seconds;
};

// The one media player. Paths are GBK texts; relative paths are taken against the current
// directory. Open replaces (and silences) the clip that was open; a file that cannot be opened
// leaves nothing open.
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  virtual void Open(const std::string& gbk_path) = 0;
  // Plays the open clip once from its beginning, without blocking. What it returns learns how
  // this play ended; it stays as it was once the clip is stopped or replaced.
  virtual std::shared_ptr<const ClipEnd> Play() = 0;
  // Length of the open clip in whole seconds, rounded up, as its header tells it; 0 when
  // nothing is open.
  virtual int32_t LengthSeconds() = 0;
  virtual void Stop() = 0;
};

}  // namespace vexo
