#include "platform/real/backends.h"

namespace vexo {
namespace {
// Placeholder until the SDL backend lands: plays nothing, reports length 0.
class SilentPlayer final : public MediaPlayer {
 public:
  void Open(const std::string&) override {}
  void Play() override {}
  int32_t LengthSeconds() override { return 0; }
  void Stop() override {}
};
}  // namespace
std::unique_ptr<MediaPlayer> MakeSdlMediaPlayer() { return std::make_unique<SilentPlayer>(); }
}  // namespace vexo
