#include "platform/real/backends.h"

namespace vexo {
namespace {
class NoAutostart final : public Autostart {
 public:
  std::string Read(const std::string&) override { return {}; }
  bool Write(const std::string&, const std::string&) override { return false; }
};
}  // namespace
std::unique_ptr<Autostart> MakeXdgAutostart() { return std::make_unique<NoAutostart>(); }
}  // namespace vexo
