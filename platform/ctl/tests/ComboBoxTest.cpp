// Combo boxes: the dropped list, choosing in it with its notifications, the edit of a drop-down,
// and an owner-drawn combo box that has its owner measure and draw the items and the
// selection field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using ComboBoxTest = CtlTest;

// The item travels as a pointer in lparam, which suits combo boxes that hold strings. The
// owner-drawn test sends a colour in the same place instead, so it does not use this helper.
LResult add_combo_item(Handle combo, const char* text) {
  return ui::send_message(combo, cb::kAddString, 0, reinterpret_cast<LParam>(text));
}

TEST_F(ComboBoxTest, ChoosingInTheDroppedListSelectsAndTellsInOrder) {
  Handle combo = make("ComboBox", cbs::kDropDownList, {10, 10, 160, 150}, 6);
  for (const char* t : {"Left", "Right", "Both"}) add_combo_item(combo, t);
  auto* c = dynamic_cast<ComboBox*>(Control::from_handle(combo));
  // The combo box is made 140 high, but that height includes room for the dropped list; the closed
  // window shrinks to its field.
  EXPECT_LT(ui::window_rect(combo).height(), 40) << "the window keeps the field's height";
  click_centre(combo);
  ASSERT_TRUE(c->dropped());
  Handle list = c->dropped_list();
  EXPECT_EQ(ui::window_rect(list).top, ui::window_rect(combo).bottom) << "dropped below the field";
  // The y coordinate skips one pixel at the top and two whole items, then goes three pixels into
  // the next, which is index 2, "Both".
  click(list, {20, 1 + c->item_height() * 2 + 3});
  EXPECT_FALSE(c->dropped());
  EXPECT_EQ(ui::send_message(combo, cb::kGetCurSel, 0, 0), 2);
  EXPECT_EQ(ui::window_text(combo), "Both");
  std::vector<uint32_t> codes = codes_from(6);
  // The opening click also focuses the combo box, so its focus code is taken out to compare just
  // the codes of dropping and choosing.
  std::erase(codes, cbn::kSetFocus);
  EXPECT_EQ(codes, (std::vector<uint32_t>{cbn::kDropDown, cbn::kSelChange, cbn::kSelEndOk,
                                          cbn::kCloseUp}));
}

TEST_F(ComboBoxTest, ArrowKeysChangeTheSelectionAndF4Drops) {
  Handle combo = make("ComboBox", cbs::kDropDownList, {10, 10, 160, 150}, 6);
  for (const char* t : {"a", "b"}) add_combo_item(combo, t);
  ui::set_focus(combo);
  // Three presses for two items: starting with nothing selected, the selection goes to 0, then 1,
  // and stays there. Wrapping round would end on 0 instead.
  key(ui::vk::kDown);
  key(ui::vk::kDown);
  key(ui::vk::kDown);
  EXPECT_EQ(ui::send_message(combo, cb::kGetCurSel, 0, 0), 1);
  // Function key codes are consecutive, so kF1 + 3 is F4.
  key(ui::vk::kF1 + 3);
  EXPECT_EQ(ui::send_message(combo, cb::kGetDroppedState, 0, 0), 1);
  key(ui::vk::kEscape);
  EXPECT_EQ(ui::send_message(combo, cb::kGetDroppedState, 0, 0), 0);
}

TEST_F(ComboBoxTest, DropDownEditsItsTextAndTellsEditChange) {
  Handle combo = make("ComboBox", cbs::kDropDown, {10, 10, 160, 150}, 6);
  add_combo_item(combo, "Marker");
  auto* c = dynamic_cast<ComboBox*>(Control::from_handle(combo));
  ASSERT_NE(c->edit(), kNullHandle);
  EXPECT_EQ(ui::window_id(c->edit()), 1001u);
  ui::set_focus(combo);
  EXPECT_EQ(ui::focus_window(), c->edit()) << "the field's edit takes the focus";
  // "Mark" is only the beginning of the one item, so the text read back must be what was typed and
  // not a completed "Marker".
  type("Mark");
  EXPECT_EQ(ui::window_text(combo), "Mark");
  std::vector<uint32_t> codes = codes_from(6);
  EXPECT_NE(std::find(codes.begin(), codes.end(), cbn::kEditChange), codes.end());
  ui::send_message(combo, cb::kSetCurSel, 0, 0);
  EXPECT_EQ(ui::window_text(c->edit()), "Marker");
  // The list has one item, so index 5 is out of range. The call reports an error and still has an
  // effect: the selection is dropped and the field emptied.
  EXPECT_EQ(ui::send_message(combo, cb::kSetCurSel, 5, 0), kCbErr);
  EXPECT_EQ(ui::window_text(combo), "") << "no selection empties the field";
}

TEST_F(ComboBoxTest, OwnerDrawnComboMeasuresAndDrawsItemsAndTheSelectionField) {
  std::vector<uint32_t> measured, drawn;
  std::vector<uint32_t> field_states;
  // The handler has to be in place before the combo box is made, because the measure requests
  // arrive during its creation. It answers 18 for the field and 14 for the items, and sorts draw
  // requests into field and list by the kComboBoxEdit state.
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message == msg::kMeasureItem) {
      auto* req = reinterpret_cast<MeasureItemRequest*>(lparam);
      EXPECT_EQ(req->control_type, odt::kComboBox);
      measured.push_back(req->item_id);
      req->item_height = req->item_id == kNoItem ? 18 : 14;
      return 1;
    }
    if (message == msg::kDrawItem) {
      auto* req = reinterpret_cast<DrawItemRequest*>(lparam);
      if (req->item_state & ods::kComboBoxEdit) {
        field_states.push_back(req->item_id);
      } else {
        drawn.push_back(req->item_id);
      }
      // A colour swatch, the way colour pickers draw their items.
      req->dc->fill_solid_rect(
          req->item_rect.inflated(-2, -2),
          req->item_id == kNoItem ? 0x00FFFFFF : static_cast<Color>(req->item_data));
      return 1;
    }
    return std::nullopt;
  };
  Handle combo = make("ComboBox", cbs::kDropDownList | cbs::kOwnerDrawFixed, {10, 10, 160, 150}, 8);
  EXPECT_EQ(measured, (std::vector<uint32_t>{kNoItem, 0})) << "the field, then the items' height";
  // The window's height follows from the owner's answer for the field, 18, plus 6 around it.
  EXPECT_EQ(ui::window_rect(combo).height(), 18 + 6);
  // With no strings in this style, lparam itself becomes the item's data, which the handler gets
  // back as item_data and paints as the swatch.
  for (LParam colour : {0x0000FF, 0x00FF00, 0xFF0000})
    ui::send_message(combo, cb::kAddString, 0, colour);
  settle();
  // Exactly one entry is expected: the three additions are painted together by a single settle,
  // with one drawing of the field.
  EXPECT_EQ(field_states, std::vector<uint32_t>{kNoItem})
      << "nothing selected: the field is item -1";
  auto* c = dynamic_cast<ComboBox*>(Control::from_handle(combo));
  drawn.clear();
  click_centre(combo);
  settle();
  EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 1, 2})) << "each item of the dropped list";
  // One pixel at the top, the 14 of item 0 and half of the next item make y = 22, the middle of
  // item 1.
  click(c->dropped_list(), {20, 1 + 14 + 7});
  settle();
  EXPECT_EQ(field_states.back(), 1u) << "the field shows the chosen item";
  // The owner's swatch is in the field's picture.
  auto surface = ui::window_surface(combo);
  Rect f = c->field_rect();
  // The swatch is inset by 2 on each side, so the field's centre falls inside it. The mask drops
  // the top byte, and pure green reads the same whichever way red and blue are ordered.
  EXPECT_EQ(surface->pixel(f.left + f.width() / 2, f.top + f.height() / 2) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ui::send_message(combo, cb::kGetItemData, 1, 0), 0x00FF00);
  write_png("combo-owner-drawn");
}

TEST_F(ComboBoxTest, LongDroppedListScrollsAndOpensOnTheSelection) {
  Handle combo = make("ComboBox", cbs::kDropDownList, {10, 10, 160, 130}, 9);
  auto* c = dynamic_cast<ComboBox*>(Control::from_handle(combo));
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("Trial " + std::to_string(i));
  for (const std::string& n : names)
    ui::send_message(combo, cb::kAddString, 0, reinterpret_cast<LParam>(n.c_str()));
  ui::send_message(combo, cb::kSetCurSel, 15, 0);
  ui::set_focus(combo);
  ui::send_message(combo, cb::kShowDropDown, 1, 0);
  settle();
  auto* list = dynamic_cast<ComboList*>(Control::from_handle(c->dropped_list()));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->scroller().bar_shown());
  // The page size is read from the scroller and not fixed here; the expectations below are all
  // worked out from it.
  int32_t per_page = list->scroller().per_page();
  EXPECT_LT(per_page, 20);
  EXPECT_EQ(list->top_index(), 15 - per_page + 1) << "the selection shows";
  // The dropped list is a pop-up of its own, pictured apart from the parent.
  if (const char* keep = std::getenv("KORVATH_PICTURES")) {
    ui::write_window_png(c->dropped_list(), std::string(keep) + "/combo-dropped.png");
  }
  // The bar's up arrow, then the wheel.
  Rect b = ui::window_rect_in_parent(list->scroller().bar());
  // The bar's rectangle is taken relative to the list, matching the client coordinates that click
  // expects. One press on the arrow moves one line, from 8 to 7 in the example.
  click(c->dropped_list(), {b.left + 8, b.top + 3});
  EXPECT_EQ(list->top_index(), 15 - per_page);
  // The wheel turns over the closed field, not over the list, yet the dropped list takes it. One
  // notch of 120 moves three lines, from 7 to 4 in the example.
  ui::inject_mouse_wheel(ui::client_to_screen(combo, {20, 10}), 120);
  ui::pump_pending();
  EXPECT_EQ(list->top_index(), 15 - per_page - 3);
  // A click chooses the item shown there, not the one at that place unscrolled.
  click(c->dropped_list(), {20, 1 + 8});
  // The click landed in the first row shown, so the choice equals the top index, 4 in the example;
  // ignoring the scrolling would give 0.
  EXPECT_EQ(ui::send_message(combo, cb::kGetCurSel, 0, 0), 15 - per_page - 3);
  EXPECT_FALSE(c->dropped());
}

// A template's combo box usually asks for a vertical scroll bar: it is the dropped list's, never
// a bar beside the closed field, and the field's picture is the same as without it.
TEST_F(ComboBoxTest, AScrollBarStyleScrollsTheDroppedListNotTheField) {
  Handle plain = make("ComboBox", cbs::kDropDownList, {10, 10, 160, 130}, 9);
  // Apart from the style, the two differ only in id and in lying 30 pixels apart, and both get the
  // same items and selection, so their pictures can be compared directly.
  Handle scrolled = make("ComboBox", cbs::kDropDownList | ui::ws::kVScroll, {10, 40, 160, 160}, 10);
  for (Handle combo : {plain, scrolled}) {
    for (int i = 0; i < 20; ++i) {
      const std::string name = "Unit " + std::to_string(i);
      ui::send_message(combo, cb::kAddString, 0, reinterpret_cast<LParam>(name.c_str()));
    }
    ui::send_message(combo, cb::kSetCurSel, 3, 0);
  }
  settle();
  EXPECT_EQ(ui::window_rect(scrolled).size(), ui::window_rect(plain).size());
  EXPECT_EQ(ui::client_rect(scrolled), ui::client_rect(plain)) << "no room taken by a bar";
  // The pictures are taken before the test moves the focus to either combo box, so a focus mark
  // cannot account for a difference.
  const std::shared_ptr<gfx::Bitmap> a = ui::compose_window(plain);
  const std::shared_ptr<gfx::Bitmap> b = ui::compose_window(scrolled);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->size(), b->size());
  // Differences are counted and checked once, so a mismatch gives one failure with its extent
  // instead of one for each pixel. The size check above keeps every coordinate valid in both
  // pictures.
  int32_t differing = 0;
  for (int32_t y = 0; y < a->size().cy; ++y)
    for (int32_t x = 0; x < a->size().cx; ++x) differing += a->pixel(x, y) != b->pixel(x, y);
  EXPECT_EQ(differing, 0) << "the closed fields look alike";
  // Dropped, the list still scrolls through its twenty lines.
  ui::set_focus(scrolled);
  ui::send_message(scrolled, cb::kShowDropDown, 1, 0);
  settle();
  auto* c = dynamic_cast<ComboBox*>(Control::from_handle(scrolled));
  auto* list = dynamic_cast<ComboList*>(Control::from_handle(c->dropped_list()));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->scroller().bar_shown());
}

}  // namespace
}  // namespace plat::ctl::test
