#pragma once

namespace vexo {

// Toggles play/pause of the café's music player(s); the desk's "music pause chord".
// Fire and forget: it never blocks and never reports.
class MusicControl {
 public:
  virtual ~MusicControl() = default;
  virtual void TogglePlayPause() = 0;
};

}  // namespace vexo
