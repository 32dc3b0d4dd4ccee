#include "platform/real/backends.h"

namespace vexo {
namespace {
class NoMusicControl final : public MusicControl {
 public:
  void TogglePlayPause() override {}
};
}  // namespace
std::unique_ptr<MusicControl> MakeMprisMusicControl() { return std::make_unique<NoMusicControl>(); }
}  // namespace vexo
