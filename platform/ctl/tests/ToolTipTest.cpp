// The tooltip: shown after the mouse rests on a tool, its text given or asked for, put away
// after a while, on a click or when the mouse leaves, and shown at once when the mouse moves on
// to the next tool; the window it watched gets its own procedure back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/ctl/ToolTip.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

class ToolTipTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    previous_proc = ui::window_proc(parent);
    ui::WindowSpec window_spec;
    window_spec.class_name = "tooltips_class32";
    window_spec.style = ui::ws::kPopup | tts::kAlwaysTip;
    window_spec.parent = parent;
    tip = ui::create_window(std::move(window_spec));
    ASSERT_NE(tip, kNullHandle);
    tooltip = dynamic_cast<ToolTip*>(Control::from_handle(tip));
    handler = [this](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
      if (message != ui::msg::kNotify) return std::nullopt;
      auto* n = reinterpret_cast<ToolTipDispInfo*>(lparam);
      if (n->header.from != tip) return std::nullopt;
      told.emplace_back(n->header.code, n->header.id_from);
      if (n->header.code == ttn::kGetDispInfo) std::strcpy(n->buffer, "Stop playing");
      return 0;
    };
    add(1, {10, 10, 110, 40}, const_cast<char*>("Play the trial"));
    add(2, {150, 10, 250, 40}, kTextCallback);
  }

  void add(uintptr_t id, Rect r, char* text) {
    ToolInfo t;
    t.flags = ttf::kSubclass;
    t.window = parent;
    t.id = id;
    t.rect = r;
    t.text = text;
    ASSERT_EQ(ui::send_message(tip, ttm::kAddTool, 0, reinterpret_cast<LParam>(&t)), 1);
  }

  void move_to(Point p) {
    ui::inject_mouse_move(ui::client_to_screen(parent, p));
    ui::pump_pending();
  }

  void wait(uint32_t ms) {
    clock().advance(ms);
    ui::pump_pending();
  }

  ui::WindowProc previous_proc = nullptr;
  Handle tip = kNullHandle;
  ToolTip* tooltip = nullptr;
  std::vector<std::pair<uint32_t, uintptr_t>> told;
};

TEST_F(ToolTipTest, ShowsAfterTheMouseRestsAndGoesAway) {
  EXPECT_EQ(ui::send_message(tip, ttm::kGetToolCount, 0, 0), 2);
  move_to({20, 20});
  wait(499);
  EXPECT_FALSE(tooltip->showing());
  wait(1);
  ASSERT_TRUE(tooltip->showing());
  EXPECT_EQ(tooltip->shown_text(), "Play the trial");
  Rect placed = ui::window_rect(tip);
  Point pointer = ui::client_to_screen(parent, {20, 20});
  EXPECT_EQ(placed.left, pointer.x);
  EXPECT_EQ(placed.top, pointer.y + 20) << "below the pointer";
  EXPECT_GT(placed.width(), 40);
  if (const char* keep = std::getenv("KORVATH_PICTURES"))
    ui::write_window_png(tip, std::string(keep) + "/tooltip.png");
  auto picture = ui::compose_window(tip);
  ASSERT_TRUE(picture);

  // On to the next tool: the tip goes and the next shows after the short reshow delay, its text
  // asked of the window.
  move_to({160, 20});
  EXPECT_FALSE(tooltip->showing());
  wait(100);
  ASSERT_TRUE(tooltip->showing());
  EXPECT_EQ(tooltip->shown_text(), "Stop playing");
  EXPECT_EQ(told, (std::vector<std::pair<uint32_t, uintptr_t>>{
                      {ttn::kShow, 1}, {ttn::kPop, 1}, {ttn::kGetDispInfo, 2}, {ttn::kShow, 2}}));
  // It goes by itself after the automatic-pop delay.
  wait(5000);
  EXPECT_FALSE(tooltip->showing());
  EXPECT_EQ(told.back(), (std::pair<uint32_t, uintptr_t>{ttn::kPop, 2}));

  // A click puts it away, and it does not come back while the mouse stays on the tool.
  move_to({130, 20});
  move_to({20, 20});
  wait(500);
  ASSERT_TRUE(tooltip->showing());
  click(parent, {21, 20});
  EXPECT_FALSE(tooltip->showing());
  wait(1000);
  EXPECT_FALSE(tooltip->showing());
  // Leaving before the delay shows nothing.
  move_to({130, 20});
  move_to({160, 20});
  wait(200);
  move_to({130, 20});
  wait(1000);
  EXPECT_FALSE(tooltip->showing());
}

TEST_F(ToolTipTest, ToolsAreFoundChangedAndRemovedAndTheWindowGetsItsProcedureBack) {
  ToolHitTest hit;
  hit.window = parent;
  hit.pt = {200, 30};
  ASSERT_EQ(ui::send_message(tip, ttm::kHitTest, 0, reinterpret_cast<LParam>(&hit)), 1);
  EXPECT_EQ(hit.tool.id, 2u);
  hit.pt = {130, 30};
  EXPECT_EQ(ui::send_message(tip, ttm::kHitTest, 0, reinterpret_cast<LParam>(&hit)), 0);

  ToolInfo change;
  change.window = parent;
  change.id = 1;
  change.text = const_cast<char*>("Play from the start");
  ui::send_message(tip, ttm::kUpdateTipText, 0, reinterpret_cast<LParam>(&change));
  char buffer[8];
  ToolInfo read;
  read.window = parent;
  read.id = 1;
  read.text = buffer;
  EXPECT_EQ(ui::send_message(tip, ttm::kGetText, sizeof buffer, reinterpret_cast<LParam>(&read)),
            7);
  EXPECT_STREQ(buffer, "Play fr") << "cut to the room given";

  ui::send_message(tip, ttm::kSetDelayTime, ttdt::kAutomatic, 200);
  EXPECT_EQ(ui::send_message(tip, ttm::kGetDelayTime, ttdt::kAutoPop, 0), 2000);
  EXPECT_EQ(ui::send_message(tip, ttm::kGetDelayTime, ttdt::kReshow, 0), 40);

  ToolInfo gone;
  gone.window = parent;
  gone.id = 2;
  ui::send_message(tip, ttm::kDelTool, 0, reinterpret_cast<LParam>(&gone));
  EXPECT_EQ(ui::send_message(tip, ttm::kGetToolCount, 0, 0), 1);
  EXPECT_NE(ui::window_proc(parent), previous_proc) << "still watched for the first tool";
  ui::destroy_window(tip);
  EXPECT_EQ(ui::window_proc(parent), previous_proc);
}

}  // namespace
}  // namespace plat::ctl::test
