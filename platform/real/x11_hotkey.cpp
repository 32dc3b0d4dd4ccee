#include "platform/real/backends.h"

namespace vexo {
namespace {
class NoHotKey final : public HotKey {
 public:
  void Register(QWidget*, QWidget*, int, int) override {}
};
}  // namespace
std::unique_ptr<HotKey> MakeX11HotKey() { return std::make_unique<NoHotKey>(); }
}  // namespace vexo
