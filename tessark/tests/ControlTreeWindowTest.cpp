// The control's tree window under the mouse and the keyboard: dragging over siblings selects a
// range, Ctrl-clicks add and remove items while the caret stays put, the expand box opens and
// closes a row, and rows follow the control's font.
#include <gtest/gtest.h>

#include "platform/gfx/Font.h"
#include "platform/prompt/Requests.h"
#include "platform/store/AppProfile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ctl = plat::ctl;
using plat::com::Variant;
using Items = std::vector<VTessarkCtrl::Item>;

class ControlTreeWindow : public ControlFixture {
 protected:
  // A point on the item's label, in screen coordinates.
  plat::Point Screen(Item item) {
    const plat::Rect label = tree().item_rect(item, true);
    return plat::ui::client_to_screen(ctrl().GetWindow(),
                                      {label.left + label.width() / 2, label.top + 3});
  }
  void Down(Item item) {
    plat::ui::inject_mouse_down(plat::ui::MouseButton::Left, Screen(item));
    plat::ui::pump_pending();
  }
  void MoveTo(Item item) {
    plat::ui::inject_mouse_move(Screen(item));
    plat::ui::pump_pending();
  }
  void Up(Item item) {
    plat::ui::inject_mouse_up(plat::ui::MouseButton::Left, Screen(item));
    plat::ui::pump_pending();
  }
  void Click(Item item) {
    clock().advance(2000);  // clicks, not double clicks
    plat::ui::inject_click(plat::ui::MouseButton::Left, Screen(item));
    plat::ui::pump_pending();
  }
  void CtrlClick(Item item) {
    plat::ui::inject_key_down(plat::ui::vk::kControl);
    Click(item);
    plat::ui::inject_key_up(plat::ui::vk::kControl);
    plat::ui::pump_pending();
  }
  // What the host reads as the selected node.
  int32_t SelectedNode() {
    std::vector<Variant> none;
    Variant result;
    EXPECT_EQ(ctrl().invoke(VTessarkCtrl::kDispGetSelectedNode, plat::com::dispatch_flags::kMethod,
                            none, &result),
              plat::kOk);
    return result.to_int().value_or(0);
  }
};

TEST_F(ControlTreeWindow, DraggingOverSiblingsSelectsThemAndBackingOffDropsTheLaterOnes) {
  WriteHierarchy();
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait1);
  ASSERT_EQ(Texts(gait1), (std::vector<std::string>{"Summary", "Walk1", "Walk2"}));
  const Item summary = Child(gait1, "Summary");
  const Item walk1 = Child(gait1, "Walk1");
  const Item walk2 = Child(gait1, "Walk2");

  Down(summary);
  EXPECT_TRUE(ctrl().GetMultiSelection().empty()) << "a press alone selects no range";
  MoveTo(walk1);
  MoveTo(walk2);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{summary, walk1, walk2}));
  MoveTo(walk1);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{summary, walk1})) << "backing off drops Walk2";
  Up(walk1);
  EXPECT_FALSE(ctrl().IsDragging());
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{summary, walk1}));
  EXPECT_EQ(SelectedNode(), static_cast<int32_t>(Id(walk1)));
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Walk1.Trial 1.tnf")) << "a range is no move";
  EXPECT_TRUE(Exists(folder_ + "Ann/Gait1/Summary.Report 1.tnf"));

  // The range is what Delete Selected takes.
  prompts()
      .expect_message_box()
      .with_text("1 nodes of type Trial\n1 nodes of type Report")
      .answer(plat::prompt::kAnswerNo);
  ctrl().OnCmdMsg(VTessarkCtrl::kCmdDelete, 0);

  // A plain click ends the range.
  Click(walk2);
  EXPECT_TRUE(ctrl().GetMultiSelection().empty());
  EXPECT_EQ(SelectedNode(), static_cast<int32_t>(Id(walk2)));
}

TEST_F(ControlTreeWindow, CtrlClickingASelectedItemRemovesItAndLeavesTheCaret) {
  WriteHierarchy();
  Open();
  const Item gait1 = Open({"Ann", "Gait1"});
  ctrl().ExpandItem(gait1);
  const Item summary = Child(gait1, "Summary");
  const Item walk1 = Child(gait1, "Walk1");
  const Item walk2 = Child(gait1, "Walk2");

  Click(walk1);
  CtrlClick(walk2);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{walk1, walk2}));
  CtrlClick(summary);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{walk1, walk2, summary}));
  EXPECT_EQ(SelectedNode(), static_cast<int32_t>(Id(summary)));

  CtrlClick(walk1);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{walk2, summary}));
  EXPECT_EQ(SelectedNode(), static_cast<int32_t>(Id(summary))) << "the caret stays";
  EXPECT_EQ(ctrl().GetCaretItem(), summary);
  // F2 edits the caret's label, not the item the tree still selects.
  plat::ui::inject_key_down(plat::ui::vk::kF1 + 1);
  plat::ui::inject_key_up(plat::ui::vk::kF1 + 1);
  plat::ui::pump_pending();
  ASSERT_NE(tree().edit_window(), plat::kNullHandle);
  EXPECT_EQ(plat::ui::window_text(tree().edit_window()), "Summary");
  tree().end_edit(true);

  // The next Ctrl-click counts from the kept caret.
  CtrlClick(walk1);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{walk2, summary, walk1}));
  EXPECT_EQ(SelectedNode(), static_cast<int32_t>(Id(walk1)));
}

TEST_F(ControlTreeWindow, TheExpandBoxOpensAndClosesItsRow) {
  WriteHierarchy();
  Open();
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  ASSERT_NE(ann, 0u);
  ASSERT_EQ(ctrl().NodeOfItem(ann)->childState, SItemInfo::kHasChildren);
  const plat::Rect row = tree().item_rect(ann, false);
  // Level 0: the box lies from 3 to 19 pixels into the row.
  const plat::Point box =
      plat::ui::client_to_screen(ctrl().GetWindow(), {9, row.top + row.height() / 2});
  plat::ui::inject_click(plat::ui::MouseButton::Left, box);
  plat::ui::pump_pending();
  EXPECT_TRUE(tree().state(ann) & ctl::tvis::kExpanded);
  EXPECT_EQ(Texts(ann), (std::vector<std::string>{"Gait1"})) << "its level was built";
  clock().advance(2000);  // not a double click
  plat::ui::inject_click(plat::ui::MouseButton::Left, box);
  plat::ui::pump_pending();
  EXPECT_FALSE(tree().state(ann) & ctl::tvis::kExpanded);
  EXPECT_EQ(ctrl().GetCaretItem(), 0u) << "the box selects nothing";
}

TEST_F(ControlTreeWindow, TheTreeColumnsBorderResizesItForTheCaretItemsRow) {
  WriteHierarchy();
  Open();
  plat::ui::update_window(ctrl().GetWindow());
  const int32_t width = db().GetColumnWidth(0);
  // Below the rows, where no item is hit.
  const int32_t y = plat::ui::client_rect(ctrl().GetWindow()).bottom - 30;
  const auto drag_border = [&] {
    clock().advance(2000);
    const auto at = [&](int32_t x) {
      return plat::ui::client_to_screen(ctrl().GetWindow(), {x, y});
    };
    plat::ui::inject_mouse_move(at(width - 2));
    plat::ui::pump_pending();
    plat::ui::inject_mouse_down(plat::ui::MouseButton::Left, at(width - 2));
    plat::ui::inject_mouse_move(at(width + 20));
    plat::ui::inject_mouse_move(at(width + 40));
    plat::ui::inject_mouse_up(plat::ui::MouseButton::Left, at(width + 40));
    plat::ui::pump_pending();
  };
  drag_border();
  EXPECT_EQ(db().GetColumnWidth(0), width) << "no caret item, no border";

  tree().select(Child(ctl::tvi::kRoot, "Ann"), ctl::tvc::kUnknown);
  drag_border();
  EXPECT_EQ(db().GetColumnWidth(0), width + 40) << "the new width is the mouse's x";
  EXPECT_FALSE(ctrl().IsDragging());
}

TEST_F(ControlTreeWindow, RowsFollowTheChosenFont) {
  WriteHierarchy();
  Open();
  plat::ui::update_window(ctrl().GetWindow());
  const int32_t standard = tree().item_height();
  ASSERT_EQ(ctrl().GetRowHeight(), standard);

  prompts().expect_font().pick_font({"Liberation Serif", -40, 300, 400});
  EXPECT_TRUE(ctrl().OnCmdMsg(VTessarkCtrl::kCmdFont, 0));
  plat::ui::update_window(ctrl().GetWindow());
  plat::ui::update_window(ctrl().GetWindow());
  const int32_t tall = tree().item_height();
  EXPECT_GT(tall, 40) << "40 pixels of text and a pixel above and below";
  EXPECT_LT(tall, 60);
  EXPECT_EQ(ctrl().GetRowHeight(), tall);
  const Item ann = Child(ctl::tvi::kRoot, "Ann");
  const Item bob = Child(ctl::tvi::kRoot, "Bob");
  EXPECT_EQ(tree().item_rect(bob, false).top - tree().item_rect(ann, false).top, tall);

  // The font goes to the profile; the next control starts with rows of its height.
  Close();
  Open();
  plat::ui::update_window(ctrl().GetWindow());
  plat::ui::update_window(ctrl().GetWindow());
  EXPECT_EQ(tree().item_height(), tall);
}

}  // namespace
