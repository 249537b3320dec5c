// The pictures of the colour and pen pickers: the owner-drawn colour and line-width menus and the
// items of the colour and pen-style lists.

#include <gtest/gtest.h>

#include "platform/ctl/MenuItemPainter.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/Fixture.h"
#include "resources/ProgramResources.h"
#include "views/VColourMenu.h"
#include "views/VComboType.h"

namespace {

namespace ods = plat::ctl::ods;

class PickerDrawingTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
    picture_ = plat::gfx::Bitmap::create_filled({60, 24}, 0x123456);
    dc_ = std::make_unique<plat::gfx::DeviceContext>(picture_);
  }
  plat::ctl::DrawItemRequest Request(uint32_t state, uintptr_t data, uint32_t item = 0) {
    plat::ctl::DrawItemRequest request;
    request.item_id = item;
    request.item_state = state;
    request.dc = dc_.get();
    request.item_rect = {0, 0, 50, 20};
    request.item_data = data;
    return request;
  }
  plat::Color At(int32_t x, int32_t y) const { return dc_->pixel({x, y}); }

  std::shared_ptr<plat::gfx::Bitmap> picture_;
  std::unique_ptr<plat::gfx::DeviceContext> dc_;
};

TEST_F(PickerDrawingTest, LineMenuItemDrawsALineOfItsWidthAcrossTheMiddle) {
  VLineMenu menu;
  ASSERT_TRUE(menu.AppendItem(33400, 4));
  plat::ctl::MeasureItemRequest measure;
  menu.MeasureItem(measure);
  EXPECT_EQ(measure.item_width, 50u);
  menu.DrawItem(Request(0, 4));
  const plat::Color background = plat::gfx::system_color(plat::gfx::sys_color::Menu);
  // Inner rectangle (16, 4) to (46, 16): the line runs at y = 10, four pixels thick.
  EXPECT_EQ(At(30, 10), 0x000000u);
  EXPECT_EQ(At(30, 9), 0x000000u);
  EXPECT_EQ(At(30, 5), background);
  EXPECT_EQ(At(30, 15), background);
  EXPECT_EQ(At(8, 10), background);
  EXPECT_EQ(At(55, 10), 0x123456u);
}

TEST_F(PickerDrawingTest, ColourMenuItemFillsItsSwatchAndShowsTheCheckMark) {
  VColourMenu menu;
  ASSERT_TRUE(menu.AppendItem(33401, 0x0000FF, true));
  menu.DrawItem(Request(ods::kSelected | ods::kChecked, 0x0000FF));
  EXPECT_EQ(At(16, 4), 0x0000FFu);
  EXPECT_EQ(At(45, 15), 0x0000FFu);
  EXPECT_EQ(At(46, 10), plat::gfx::system_color(plat::gfx::sys_color::Highlight));
  // The check mark sits at the left, centred on the item's height.
  bool marked = false;
  for (int32_t y = 6; y < 14; ++y) {
    for (int32_t x = 4; x < 12; ++x) marked = marked || At(x, y) == 0x000000u;
  }
  EXPECT_TRUE(marked);
}

TEST_F(PickerDrawingTest, AMenuWindowFindsThePickerOfItsItemsWhileThePickerLives) {
  // The pop-up shows a copy of the picker's menu: the items' commands lead it to the picker.
  plat::menu::MenuSnapshot shown;
  {
    VColourMenu colours;
    ASSERT_TRUE(colours.AppendItem(33410, 0x00FF00));
    shown = colours.GetMenu().clone()->snapshot();
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_TRUE(shown.items[0].is_owner_drawn());
    const plat::ctl::MenuItemPainter* painter = plat::ctl::menu_item_painter(33410);
    ASSERT_EQ(painter, &colours);
    plat::ctl::MeasureItemRequest measure;
    painter->measure_menu_item(measure);
    EXPECT_EQ(measure.item_width, 50u);
    painter->draw_menu_item(Request(0, static_cast<uintptr_t>(shown.items[0].item_data)));
    EXPECT_EQ(At(30, 10), 0x00FF00u);
  }
  EXPECT_EQ(plat::ctl::menu_item_painter(33410), nullptr) << "gone with the picker";
}

TEST_F(PickerDrawingTest, ColourItemShowsItsSwatch) {
  VComboBox colours = VComboBox::ColourList(0x654321);
  VComboTypeColour kind;
  DrawComboItem(colours, kind, Request(ods::kFocus, 0, 1));
  // Item 1 is red: the swatch from (2, 2) to (18, 18).
  EXPECT_EQ(At(2, 2), 0x0000FFu);
  EXPECT_EQ(At(17, 17), 0x0000FFu);
  EXPECT_EQ(At(18, 18), 0x123456u);
}

TEST_F(PickerDrawingTest, TheSelectionFieldAddsACurrentValueThatNoItemHas) {
  VComboBox styles = VComboBox::PenStyleList();
  VComboTypePenStyle kind;
  const int32_t count = styles.GetCount();
  styles.SetCurrent({"Other", 7});
  const uint32_t field = static_cast<uint32_t>(-1);
  DrawComboItem(styles, kind, Request(ods::kComboBoxEdit, 0, field));
  EXPECT_EQ(styles.GetCount(), count + 1);
  EXPECT_EQ(styles.GetItem(count).text, "Other");
  // It stays: drawing the field again finds it.
  DrawComboItem(styles, kind, Request(ods::kComboBoxEdit, 0, field));
  EXPECT_EQ(styles.GetCount(), count + 1);
  // Without the field's state an empty selection draws nothing new.
  styles.SetCurrent({"Another", 9});
  DrawComboItem(styles, kind, Request(0, 0, field));
  EXPECT_EQ(styles.GetCount(), count + 1);
}

}  // namespace
