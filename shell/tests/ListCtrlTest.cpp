/*
 * Drives a two-column report list as a live child window and checks both what it paints and what
 * its calls return. The fixture creates the control with its columns before a test body runs and
 * destroys it ahead of the base tear-down. Colour checks go through cell_pixel, which repaints the
 * list and samples one pixel of a cell, so they cover the drawing as well as the stored colours.
 * Item data, row deletion and the update bracket are checked through return values.
 */
#include <gtest/gtest.h>

#include "databar/VListCtrl.h"
#include "platform/ctl/ListView.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "shell/tests/ControlsTestSupport.h"

namespace shell::test {
namespace {

namespace ws = plat::ui::ws;
namespace lvs = plat::ctl::lvs;
// Red sits in the low byte and blue in the third, so 0xFF0000 is blue and 0x00FFFF is red plus
// green.
constexpr plat::Color kBlue = 0xFF0000;
constexpr plat::Color kYellow = 0x00FFFF;

class ListCtrlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(list_.Create(ws::kChild | ws::kVisible | lvs::kReport, {0, 0, 200, 120},
                             parent_->handle(), 1060));
    list_.InsertColumn(0, "Name", 0, 100);
    list_.InsertColumn(1, "Value", 0, 100);
  }
  void TearDown() override {
    list_.destroy();
    ControlsTest::TearDown();
  }
  // The colour at a point of a row's cell, well away from its text.
  plat::Color cell_pixel(int row, int column) {
    // Repainting at once puts earlier colour changes on the surface before it is read.
    plat::ui::invalidate_rect(list_.handle(), nullptr, true);
    plat::ui::update_window(list_.handle());
    auto pixels = plat::ui::window_surface(list_.handle());
    plat::Rect rect{0, column, 0, 0};  // the sub-item rectangle's top names the column
    list_.send(plat::ctl::lvm::kGetSubItemRect, static_cast<plat::ui::WParam>(row),
               reinterpret_cast<plat::ui::LParam>(&rect));
    // The mask drops whatever lies above the 24 colour bits, so the result compares directly with
    // the constants.
    return pixels->pixel(rect.right - 3, rect.top + 1) & 0xFFFFFF;
  }

  VListCtrl list_;
};

TEST_F(ListCtrlTest, CellsDrawInTheirOwnBackgrounds) {
  ASSERT_EQ(list_.InsertItem(0, "a", VListCtrl::kSystemColour, static_cast<int32_t>(kRed)), 0);
  ASSERT_EQ(list_.InsertItem(1, "b"), 1);
  ASSERT_TRUE(list_.SetItemText(1, 1, "x", VListCtrl::kSystemColour, static_cast<int32_t>(kBlue)));
  EXPECT_EQ(cell_pixel(0, 0), kRed);
  // The red of column 0 must not spread along the row: column 1 was given no colour.
  EXPECT_EQ(cell_pixel(0, 1), plat::gfx::system_color(plat::gfx::sys_color::Window) & 0xFFFFFF);
  EXPECT_EQ(cell_pixel(1, 1), kBlue);

  list_.SetCellColours(1, 0, VListCtrl::kSystemColour, static_cast<int32_t>(kYellow));
  EXPECT_EQ(cell_pixel(1, 0), kYellow);
  // Out of range changes nothing.
  list_.SetCellColours(5, 0, 0, 0);
  EXPECT_FALSE(list_.SetItemText(1, 2, "no such column"));
  EXPECT_FALSE(list_.SetItemText(9, 0, "no such row"));
}

TEST_F(ListCtrlTest, SelectedRowsUseTheSelectionColours) {
  list_.InsertItem(0, "a", VListCtrl::kSystemColour, static_cast<int32_t>(kRed));
  plat::ctl::ListItemRecord state;
  state.mask = plat::ctl::lvif::kState;
  state.state = plat::ctl::lvis::kSelected;
  state.state_mask = plat::ctl::lvis::kSelected;
  list_.send(plat::ctl::lvm::kSetItemState, 0, reinterpret_cast<plat::ui::LParam>(&state));
  EXPECT_TRUE(list_.IsItemSelected(0));

  // With the focus elsewhere the selected row turns button-face grey; in both states the selection
  // overrides the cell's own red.
  plat::ui::set_focus(parent_->handle());
  EXPECT_EQ(cell_pixel(0, 0), plat::gfx::system_color(plat::gfx::sys_color::BtnFace) & 0xFFFFFF);
  plat::ui::set_focus(list_.handle());
  EXPECT_EQ(cell_pixel(0, 0), plat::gfx::system_color(plat::gfx::sys_color::Highlight) & 0xFFFFFF);
}

TEST_F(ListCtrlTest, ItemDataIsTheUserValueOfEveryCell) {
  list_.InsertItem(plat::ctl::lvif::kText | plat::ctl::lvif::kParam, 0, "a", 0, 0, 0, 42,
                   VListCtrl::kSystemColour, VListCtrl::kSystemColour);
  EXPECT_EQ(list_.GetItemData(0), 42);
  EXPECT_TRUE(list_.SetItemData(0, 7));
  EXPECT_EQ(list_.GetItemData(0), 7);
  // Item data belongs to the row, so column 1's record shows the 7 although no call named that
  // column.
  ASSERT_NE(list_.GetCellRecord(0, 1), nullptr);
  EXPECT_EQ(list_.GetCellRecord(0, 1)->user_value, 7);
  // A missing row reads as 0, the same as a stored 0; only SetItemData's false tells them apart.
  EXPECT_EQ(list_.GetItemData(1), 0);
  EXPECT_FALSE(list_.SetItemData(1, 3));

  // Setting the item data through SetItem keeps the cell records.
  EXPECT_TRUE(list_.SetItem(0, 0, plat::ctl::lvif::kParam, "", 0, 0, 0, 9, VListCtrl::kSystemColour,
                            static_cast<int32_t>(kRed)));
  EXPECT_EQ(list_.GetItemData(0), 9);
  EXPECT_EQ(cell_pixel(0, 0), kRed);

  EXPECT_TRUE(list_.DeleteItem(0));
  EXPECT_EQ(list_.GetItemCount(), 0);
  list_.InsertItem(0, "b");
  list_.InsertItem(1, "c");
  EXPECT_TRUE(list_.DeleteAllItems());
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_EQ(list_.GetColumnCount(), 2);
}

TEST_F(ListCtrlTest, UpdateBracketsDoNotNest) {
  EXPECT_TRUE(list_.BeginUpdate());
  EXPECT_FALSE(list_.BeginUpdate());
  // One EndUpdate is enough, because the refused second BeginUpdate added no level.
  list_.EndUpdate();
  EXPECT_TRUE(list_.BeginUpdate());
  list_.EndUpdate();
}

}  // namespace
}  // namespace shell::test
