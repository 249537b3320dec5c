// Files dropped from the desktop: which window takes them, and what it reads.

#include "platform/ui/FileDrop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

using FileDropTest = UiTest;

TEST_F(FileDropTest, TheDeepestWindowThatTakesDropsGetsThem) {
  Handle top = make_top({100, 100, 500, 400});
  Handle pane = make_child(top, {10, 10, 200, 200}, 1);
  Handle inner = make_child(pane, {10, 10, 100, 100}, 2);
  Point over_inner = client_to_screen(inner, {5, 5});
  EXPECT_EQ(drop_target_at(over_inner), kNullHandle);  // nobody takes drops yet
  EXPECT_FALSE(deliver_file_drop(over_inner, {"/data/trial.c3d"}));

  drag_accept_files(top, true);
  EXPECT_EQ(drop_target_at(over_inner), top);  // the nearest ancestor that takes them
  drag_accept_files(pane, true);
  EXPECT_EQ(drop_target_at(over_inner), pane);
  EXPECT_EQ(drop_target_at(client_to_screen(top, {300, 250})), top);
  enable_window(pane, false);
  EXPECT_EQ(drop_target_at(over_inner), top);  // a disabled window is passed over
  enable_window(top, false);
  EXPECT_EQ(drop_target_at(over_inner), kNullHandle);  // a frame under a modal dialog refuses
  enable_window(top, true);
  enable_window(pane, true);
  drag_accept_files(pane, false);
  EXPECT_EQ(drop_target_at(over_inner), top);
}

TEST_F(FileDropTest, TheReceiverReadsTheFilesAndThePointUntilItFinishes) {
  Handle top = make_top({100, 100, 500, 400});
  drag_accept_files(top, true);
  Point at = client_to_screen(top, {30, 40});
  ASSERT_TRUE(deliver_file_drop(at, {"/data/a.c3d", "/data/b c.c3d"}));
  Message m;
  ASSERT_TRUE(peek_message(m, top, msg::kDropFiles, msg::kDropFiles, kPmRemove));
  auto drop = static_cast<DropHandle>(m.wparam);
  EXPECT_EQ(drop_files(drop), (std::vector<std::string>{"/data/a.c3d", "/data/b c.c3d"}));
  Point client;
  EXPECT_TRUE(drop_point(drop, &client));
  EXPECT_EQ(client, (Point{30, 40}));
  finish_drop(drop);
  EXPECT_TRUE(drop_files(drop).empty());
  EXPECT_FALSE(drop_point(drop, &client));
}

}  // namespace
}  // namespace plat::ui::test
