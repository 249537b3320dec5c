// The control's tree window under the mouse and the keyboard: dragging over siblings selects a
// range, Ctrl-clicks add and remove items while the caret stays put, the expand box opens and
// closes a row, rows follow the control's font, and the header row names its columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/ctl/Edit.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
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
  Choose(walk1, VTessarkCtrl::kCmdDelete);
  EXPECT_EQ(ctrl().GetMultiSelection(), (Items{summary, walk1})) << "the right click kept it";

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

// The header cell of a column (0 the tree column), as the tree window shows it, is the cell
// drawn with the title alone: button face, the title in the header's bold font at 2 pixels from
// the left and 1 from the top. The tree column's header cell has no title. The frame around the
// cell is left out.
::testing::AssertionResult HeaderShows(VTessarkCtrl& control, VHierarchyDatabase& db, size_t column,
                                       const std::string& title) {
  const int32_t height = control.GetRowHeight();
  if (height == 0) return ::testing::AssertionFailure() << "no row drawn yet";
  int32_t left = 0;
  for (size_t c = 0; c < column; ++c) left += db.GetColumnWidth(c);
  const int32_t width = db.GetColumnWidth(column);
  const std::shared_ptr<plat::gfx::Bitmap> expected = plat::gfx::Bitmap::create({width, height});
  plat::gfx::DeviceContext dc(expected);
  const plat::Color face = plat::gfx::system_color(plat::gfx::sys_color::BtnFace);
  dc.fill_solid_rect({0, 0, width, height}, face);
  plat::gfx::Font font = control.GetFont() != nullptr ? *control.GetFont() : plat::gfx::Font();
  font.weight = 900;
  dc.select_font(font);
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  dc.set_text_color(control.GetTextColour());
  plat::Rect r{2, 1, width, height};
  dc.draw_text(title, r,
               plat::gfx::draw_text_flag::Left | plat::gfx::draw_text_flag::SingleLine |
                   plat::gfx::draw_text_flag::NoPrefix);
  const std::shared_ptr<plat::gfx::Bitmap> shown = plat::ui::window_surface(control.GetWindow());
  int32_t differing = 0;
  bool inked = false;
  // A column running past the window is compared as far as the window shows it.
  const int32_t shown_width = std::min(width - 1, shown->size().cx - left);
  for (int32_t y = 1; y < height - 1; ++y) {
    for (int32_t x = 1; x < shown_width; ++x) {
      inked = inked || expected->pixel(x, y) != face;
      if (shown->pixel(left + x, y) != expected->pixel(x, y)) ++differing;
    }
  }
  if (!inked) return ::testing::AssertionFailure() << "\"" << title << "\" draws nothing";
  if (differing != 0) {
    return ::testing::AssertionFailure() << "column " << column << " does not show \"" << title
                                         << "\" (" << differing << " pixels differ)";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ControlTreeWindow, TheHeaderNamesTheColumnsOfTheNodesShown) {
  Write(
      "db/Gait.tni",
      "[NODE 1]\nTYPE=Patient\nSTEREOTYPE=PATIENT\nCHILDNODES=2\nINFORMATION=CHILDCOUNT(SESSION)\n"
      "INFO_HDR_STR=Sessions\n"
      "[NODE 2]\nTYPE=Session\nSTEREOTYPE=SESSION\nCHILDNODES=3,4\n"
      "[NODE 3]\nTYPE=Trial;TRL\nSTEREOTYPE=TRIAL\nHASFOLDER=False\nFILEIDENTIFIERS=1\n"
      "INFORMATION=DATE;NOINFO\nINFO_HDR_STR=Recorded;Files\n"
      "[NODE 4]\nTYPE=Report\nSTEREOTYPE=REPORT\nHASFOLDER=False\n"
      "[FILE 1]\nTYPE=c3d\nIMAGEINDEX=2\nPOSITIONINDEX=1\n");
  // A new database holds no node yet: its header is that of the nodes made at its top level.
  Open();
  plat::ui::update_window(ctrl().GetWindow());
  EXPECT_TRUE(HeaderShows(ctrl(), db(), 1, "Sessions"));
  Close();

  WriteHierarchy();
  Open();
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  ASSERT_NE(walk1, 0u);
  tree().select(walk1, ctl::tvc::kUnknown);
  plat::ui::update_window(ctrl().GetWindow());
  EXPECT_TRUE(HeaderShows(ctrl(), db(), 1, "Recorded"));
  EXPECT_TRUE(HeaderShows(ctrl(), db(), 2, "Files"));
}

// Renaming a node: the edit box lies over the name, at least as wide as the tree column and as
// tall as a line of it, and widens as the person types so the whole name stays in view.
TEST_F(ControlTreeWindow, TheNamesEditBoxGrowsToHoldALongName) {
  WriteHierarchy();
  Open();
  const Item walk2 = Open({"Ann", "Gait1", "Walk2"});
  ASSERT_NE(walk2, 0u);
  plat::ui::update_window(ctrl().GetWindow());
  Choose(walk2, VTessarkCtrl::kCmdRename);
  const plat::Handle edit = tree().edit_window();
  ASSERT_NE(edit, plat::kNullHandle);
  const int32_t column = db().GetColumnWidth(0);
  EXPECT_EQ(plat::ui::window_rect_in_parent(edit).right, column) << "a short name";
  const auto room_for = [&](const std::string& text) {
    const std::unique_ptr<plat::gfx::DeviceContext> dc = plat::ui::client_dc(edit);
    dc->select_font(ctrl().GetFont() != nullptr ? *ctrl().GetFont() : plat::gfx::Font());
    return dc->text_extent(text).cx;
  };
  const std::string name = "Walk with the new orthosis, second try";
  for (char c : name) plat::ui::inject_char(static_cast<unsigned char>(c));
  plat::ui::pump_pending();
  ASSERT_EQ(plat::ui::window_text(edit), name);
  const plat::Rect box = plat::ui::window_rect_in_parent(edit);
  EXPECT_GT(box.right, column) << "wider than the column for a name that is";
  EXPECT_GE(plat::ui::client_rect(edit).width(), room_for(name + "W"))
      << "the whole name and room for the next letter";
  const auto* box_edit = dynamic_cast<ctl::Edit*>(ctl::Control::from_handle(edit));
  ASSERT_NE(box_edit, nullptr);
  EXPECT_EQ(box_edit->x_offset(), 0) << "no letter scrolled out of the box";
  const plat::Rect row = tree().item_rect(walk2, false);
  EXPECT_LE(box.top, row.top);
  EXPECT_GE(box.bottom, row.bottom);
  // The edit's border and inner margin take 3 pixels above and below its line.
  const std::unique_ptr<plat::gfx::DeviceContext> dc = plat::ui::client_dc(edit);
  dc->select_font(ctrl().GetFont() != nullptr ? *ctrl().GetFont() : plat::gfx::Font());
  EXPECT_GE(box.height(), dc->text_metrics().height + 6) << "a whole line of the name";
  tree().end_edit(true);
}

TEST_F(ControlTreeWindow, RowsFollowTheChosenFont) {
  WriteHierarchy();
  Open();
  plat::ui::update_window(ctrl().GetWindow());
  const int32_t standard = tree().item_height();
  ASSERT_EQ(ctrl().GetRowHeight(), standard);

  prompts().expect_font().pick_font({"Liberation Serif", -40, 300, 400});
  Choose(Child(ctl::tvi::kRoot, "Ann"), VTessarkCtrl::kCmdFont);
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
