#include "app/lifetime.h"
#include "app/shell.h"
#include "support/window_fixture.h"

namespace vexo {
namespace {

class ShellTest : public WindowTest {};

TEST_F(ShellTest, CreationSetsTrayIconAndStaysHidden) {
  Create();
  EXPECT_TRUE(p.fake_tray.visible);
  EXPECT_EQ(p.fake_tray.tip, QStringLiteral("Orvane.语音服务器"));
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace vexo
