#include "platform/real/backends.h"

namespace vexo {
namespace {
class NoMixer final : public Mixer {
 public:
  bool SelectSpeakers() override { return false; }
  bool GetVolume(long&, long&) override { return false; }
  bool GetMaximum(long&) override { return false; }
  bool SetVolume(long, long) override { return false; }
};
}  // namespace
std::unique_ptr<Mixer> MakeAlsaMixer() { return std::make_unique<NoMixer>(); }
}  // namespace vexo
