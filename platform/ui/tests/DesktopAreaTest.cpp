// The desktop a display gives: its screen and work area, where maximised windows go and what the
// screen's device capabilities answer, at start and when the display changes.

#include "platform/gfx/Screen.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

class DesktopAreaTest : public UiTest {
 protected:
  // Every test leaves the virtual screen behind for the others.
  void TearDown() override {
    set_desktop({}, {});
    UiTest::TearDown();
  }
};

TEST_F(DesktopAreaTest, AMaximisedWindowTakesTheDisplaysWorkAreaAndFollowsItsChanges) {
  // A 1600x1000 screen with a panel of 32 pixels at its bottom.
  set_desktop({0, 0, 1600, 1000}, {0, 0, 1600, 968});
  EXPECT_EQ(desktop_rect(), (Rect{0, 0, 1600, 1000}));
  EXPECT_EQ(work_area(), (Rect{0, 0, 1600, 968}));
  EXPECT_EQ(gfx::screen_device_caps(gfx::device_cap::HorzRes), 1600);
  EXPECT_EQ(gfx::screen_device_caps(gfx::device_cap::VertRes), 1000);

  Handle main = make_top({10, 10, 800, 600}, ws::kOverlappedWindow);
  Handle other = make_top({50, 50, 300, 200}, ws::kOverlappedWindow);
  show_window(main, sw::kShowMaximized);
  EXPECT_EQ(window_rect(main), work_area());

  // The screen grows to 1920x1080 without a panel: the maximised window follows, the other
  // keeps its place, and both hear of the new screen.
  set_desktop({0, 0, 1920, 1080}, {});
  EXPECT_EQ(work_area(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(window_rect(main), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(window_rect(other), (Rect{50, 50, 300, 200}));
  for (Handle h : {main, other}) {
    auto changes = messages_of(h, msg::kDisplayChange);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(x_of(changes[0].lparam), 1920);
    EXPECT_EQ(y_of(changes[0].lparam), 1080);
  }
  // Restored, it comes back to where it stood.
  show_window(main, sw::kRestore);
  EXPECT_EQ(window_rect(main), (Rect{10, 10, 800, 600}));

  // The same areas again change nothing and tell nobody.
  set_desktop({0, 0, 1920, 1080}, {0, 0, 1920, 1080});
  EXPECT_EQ(messages_of(main, msg::kDisplayChange).size(), 1u);
}

TEST_F(DesktopAreaTest, AWorkAreaOutsideTheScreenIsCutToItAndNoScreenIsTheVirtualOne) {
  set_desktop({0, 0, 1600, 1000}, {-10, 40, 2000, 1200});
  EXPECT_EQ(work_area(), (Rect{0, 40, 1600, 1000}));
  set_desktop({0, 0, 1600, 1000}, {2000, 2000, 2100, 2100});
  EXPECT_EQ(work_area(), desktop_rect());
  set_desktop({}, {});
  EXPECT_EQ(desktop_rect(), (Rect{0, 0, gfx::kScreenSize.cx, gfx::kScreenSize.cy}));
  EXPECT_EQ(gfx::screen_size(), gfx::kScreenSize);
}

}  // namespace
}  // namespace plat::ui::test
