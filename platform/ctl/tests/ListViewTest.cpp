// List views in report mode: columns and sub-items, sorting by the caller's comparison of item
// data, state changes that the parent may refuse, check boxes, hit tests, column clicks, and
// custom draw colouring a single cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/Header.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

class ListViewTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    list = make("SysListView32", lvs::kReport | lvs::kShowSelAlways, {10, 10, 300, 200}, 50);
    view = dynamic_cast<ListView*>(Control::from_handle(list));
    handler = [this](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
      if (message == ui::msg::kContextMenu) ++context_menus;
      if (message != ui::msg::kNotify) return std::nullopt;
      auto* header = reinterpret_cast<NotifyHeader*>(lparam);
      if (header->from != list) return std::nullopt;
      if (header->code != nm::kCustomDraw) codes.push_back(header->code);
      if (on_notify) return on_notify(header);
      return 0;
    };
    const char* names[] = {"Trial", "Speed", "Cadence"};
    for (int i = 0; i < 3; ++i) {
      ListColumn c;
      c.mask = lvcf::kText | lvcf::kWidth | lvcf::kFormat;
      c.text = const_cast<char*>(names[i]);
      c.width = 90;
      c.format = i == 0 ? lvcfmt::kLeft : lvcfmt::kRight;
      ui::send_message(list, lvm::kInsertColumn, static_cast<WParam>(i),
                       reinterpret_cast<LParam>(&c));
    }
  }

  int32_t add(const char* trial, const char* speed, const char* cadence, intptr_t data) {
    ListItemRecord r;
    r.mask = lvif::kText | lvif::kParam;
    r.item = view->count();
    r.text = const_cast<char*>(trial);
    r.param = data;
    auto row = static_cast<int32_t>(
        ui::send_message(list, lvm::kInsertItem, 0, reinterpret_cast<LParam>(&r)));
    for (auto [col, text] : {std::pair<int32_t, const char*>{1, speed}, {2, cadence}}) {
      ListItemRecord s;
      s.sub_item = col;
      s.text = const_cast<char*>(text);
      ui::send_message(list, lvm::kSetItemText, static_cast<WParam>(row),
                       reinterpret_cast<LParam>(&s));
    }
    return row;
  }

  Handle list = kNullHandle;
  ListView* view = nullptr;
  std::vector<uint32_t> codes;
  int context_menus = 0;
  std::function<std::optional<LResult>(NotifyHeader*)> on_notify;
};

int by_speed(intptr_t a, intptr_t b, intptr_t descending) {
  int order = a < b ? -1 : a > b ? 1 : 0;
  return descending ? -order : order;
}

TEST_F(ListViewTest, SortsByTheCallersComparisonOfItemData) {
  add("Walk 1", "1.2", "108", 12);
  add("Run 1", "3.1", "165", 31);
  add("Walk 2", "1.4", "112", 14);
  EXPECT_EQ(view->text(1, 2), "165");
  ASSERT_EQ(ui::send_message(list, lvm::kSortItems, 1, reinterpret_cast<LParam>(&by_speed)), 1);
  std::vector<std::string> order;
  for (int32_t i = 0; i < 3; ++i) order.push_back(view->text(i, 0) + "/" + view->text(i, 1));
  EXPECT_EQ(order, (std::vector<std::string>{"Run 1/3.1", "Walk 2/1.4", "Walk 1/1.2"}))
      << "sub-items move with their row";
  ui::send_message(list, lvm::kSortItems, 0, reinterpret_cast<LParam>(&by_speed));
  EXPECT_EQ(view->data(0), 12);
  EXPECT_EQ(ui::send_message(list, lvm::kSortItems, 0, 0), 0) << "no comparison, no sort";
}

TEST_F(ListViewTest, CustomDrawColoursOneCell) {
  add("Walk 1", "1.2", "108", 12);
  add("Run 1", "3.1", "165", 31);
  on_notify = [](NotifyHeader* h) -> std::optional<LResult> {
    if (h->code != nm::kCustomDraw) return 0;
    auto* cd = reinterpret_cast<CustomDrawRequest*>(h);
    if (cd->draw_stage == cdds::kPrePaint) return cdrf::kNotifyItemDraw;
    if (cd->draw_stage == cdds::kItemPrePaint) return cdrf::kNotifySubItemDraw;
    if (cd->draw_stage == (cdds::kItemPrePaint | cdds::kSubItem) && cd->item_spec == 1 &&
        cd->sub_item == 2) {
      cd->text_background = 0x0000FFFF;  // yellow: a value out of its normal range
    }
    return cdrf::kDoDefault;
  };
  ui::invalidate_rect(list, nullptr, true);
  write_png("list-view");
  auto surface = ui::window_surface(list);
  Rect marked = view->cell_rect(1, 2);
  auto at = [&](const Rect& r) { return surface->pixel(r.left + 2, r.top + 1) & 0xFFFFFF; };
  EXPECT_EQ(at(marked), 0x00FFFFu);
  EXPECT_NE(at(view->cell_rect(1, 1)), 0x00FFFFu);
  EXPECT_NE(at(view->cell_rect(0, 2)), 0x00FFFFu);
}

TEST_F(ListViewTest, ClicksSelectAndTheParentMayRefuseAChange) {
  add("a", "", "", 1);
  add("b", "", "", 2);
  click(list, {20, view->row_rect(1).top + 3});
  EXPECT_EQ(ui::send_message(list, lvm::kGetNextItem, static_cast<WParam>(-1), lvni::kSelected), 1);
  EXPECT_NE(std::find(codes.begin(), codes.end(), lvn::kItemChanged), codes.end());
  on_notify = [](NotifyHeader* h) -> std::optional<LResult> {
    return h->code == lvn::kItemChanging ? 1 : 0;
  };
  click(list, {20, view->row_rect(0).top + 3});
  EXPECT_EQ(ui::send_message(list, lvm::kGetNextItem, static_cast<WParam>(-1), lvni::kSelected), 1)
      << "refused";
  on_notify = nullptr;
  codes.clear();
  click(list, {100, 5});
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), lvn::kColumnClick);
  ListHitTest h;
  h.pt = {100, view->row_rect(0).top + 3};
  EXPECT_EQ(ui::send_message(list, lvm::kSubItemHitTest, 0, reinterpret_cast<LParam>(&h)), 0);
  EXPECT_EQ(h.sub_item, 1);
  EXPECT_EQ(h.flags, lvht::kOnItemLabel);
}

TEST_F(ListViewTest, ARightClickChoosesTheRowUnderThePointerBeforeItsMenu) {
  add("a", "", "", 1);
  add("b", "", "", 2);
  add("c", "", "", 3);
  auto right_click = [&](int32_t row) {
    Point at = ui::client_to_screen(list, {20, view->row_rect(row).top + 3});
    ui::inject_mouse_down(ui::MouseButton::Right, at);
    ui::inject_mouse_up(ui::MouseButton::Right, at);
    ui::pump_pending();
  };
  auto selected = [&] {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < view->count(); ++i) {
      if (view->state(i) & lvis::kSelected) rows.push_back(i);
    }
    return rows;
  };
  click(list, {20, view->row_rect(0).top + 3});
  codes.clear();
  right_click(2);
  EXPECT_EQ(selected(), (std::vector<int32_t>{2})) << "the row under the pointer";
  EXPECT_NE(std::find(codes.begin(), codes.end(), nm::kRClick), codes.end());
  EXPECT_EQ(context_menus, 1);
  EXPECT_EQ(ui::focus_window(), list);

  // Rows chosen together stay chosen when one of them is right-clicked.
  ListItemRecord both;
  both.state = lvis::kSelected;
  both.state_mask = lvis::kSelected;
  ui::send_message(list, lvm::kSetItemState, 1, reinterpret_cast<LParam>(&both));
  right_click(1);
  EXPECT_EQ(selected(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(context_menus, 2);

  // A parent that answers the right click itself gets no context menu as well.
  on_notify = [](NotifyHeader* h) -> std::optional<LResult> {
    return h->code == nm::kRClick ? 1 : 0;
  };
  right_click(0);
  EXPECT_EQ(selected(), (std::vector<int32_t>{0}));
  EXPECT_EQ(context_menus, 2);
}

// A click on the empty part of the list, below the rows or beside the columns, lets go of the
// chosen rows (the parent hears of each change, and the rows are drawn unchosen) unless Ctrl or
// Shift is held; the right button does the same before the menu. The focused row keeps the focus,
// and the parent hears of no click on a row.
TEST_F(ListViewTest, AClickOnNoRowLetsGoOfTheSelectionUnlessCtrlOrShiftIsHeld) {
  add("a", "", "", 1);
  add("b", "", "", 2);
  add("c", "", "", 3);
  const Point below{20, view->row_rect(2).bottom + 20};
  const Point beside{285, view->row_rect(0).top + 3};  // right of the three 90-pixel columns
  struct Case {
    const char* what;
    Point at;
    ui::MouseButton button;
    uint32_t held;  // 0: no key
    bool kept;
  };
  const Case cases[] = {
      {"a click below the rows", below, ui::MouseButton::Left, 0, false},
      {"a click beside the columns", beside, ui::MouseButton::Left, 0, false},
      {"a right click below the rows", below, ui::MouseButton::Right, 0, false},
      {"Ctrl and a click below the rows", below, ui::MouseButton::Left, ui::vk::kControl, true},
      {"Shift and a click below the rows", below, ui::MouseButton::Left, ui::vk::kShift, true},
  };
  auto selected = [&] {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < view->count(); ++i) {
      if (view->state(i) & lvis::kSelected) rows.push_back(i);
    }
    return rows;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click(list, {20, view->row_rect(0).top + 3});
    ui::inject_key_down(ui::vk::kControl);
    click(list, {20, view->row_rect(2).top + 3});
    ui::inject_key_up(ui::vk::kControl);
    ui::pump_pending();
    ASSERT_EQ(selected(), (std::vector<int32_t>{0, 2}));
    codes.clear();
    context_menus = 0;
    if (c.held != 0) ui::inject_key_down(c.held);
    const Point screen = ui::client_to_screen(list, c.at);
    ui::inject_mouse_down(c.button, screen);
    ui::inject_mouse_up(c.button, screen);
    if (c.held != 0) ui::inject_key_up(c.held);
    ui::pump_pending();
    clock().advance(1000);  // the next click is one of its own
    EXPECT_EQ(selected(), c.kept ? (std::vector<int32_t>{0, 2}) : std::vector<int32_t>{});
    EXPECT_EQ(std::count(codes.begin(), codes.end(), lvn::kItemChanged), c.kept ? 0 : 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), nm::kClick), 0);
    EXPECT_TRUE(view->state(2) & lvis::kFocused);
    EXPECT_EQ(ui::focus_window(), list);
    if (c.button == ui::MouseButton::Right) {
      EXPECT_EQ(context_menus, 1);
    }
    // Drawn: a chosen row in the highlight colour, a row let go in the window's.
    settle();
    auto surface = ui::window_surface(list);
    const Rect first = view->cell_rect(0, 0);
    const Color highlight = gfx::system_color(gfx::sys_color::Highlight) & 0xFFFFFF;
    EXPECT_EQ((surface->pixel(first.right - 3, first.top + 1) & 0xFFFFFF) == highlight, c.kept);
  }
}

TEST_F(ListViewTest, ShiftExtendsTheSelectionFromTheRowLastChosen) {
  for (const char* name : {"a", "b", "c", "d", "e"}) add(name, "", "", 0);
  auto selected = [&] {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < view->count(); ++i) {
      if (view->state(i) & lvis::kSelected) rows.push_back(i);
    }
    return rows;
  };
  auto click_with = [&](std::vector<uint32_t> keys, int32_t row) {
    for (uint32_t k : keys) ui::inject_key_down(k);
    click(list, {20, view->row_rect(row).top + 3});
    for (uint32_t k : keys) ui::inject_key_up(k);
    ui::pump_pending();
  };
  click_with({}, 1);
  click_with({ui::vk::kShift}, 3);
  EXPECT_EQ(selected(), (std::vector<int32_t>{1, 2, 3}));
  // Backwards from the same row, and the rows beyond it are let go.
  click_with({ui::vk::kShift}, 0);
  EXPECT_EQ(selected(), (std::vector<int32_t>{0, 1}));
  // Control+Shift adds a range to what is chosen; Control alone moves the row extended from.
  click_with({ui::vk::kControl}, 4);
  click_with({ui::vk::kControl, ui::vk::kShift}, 3);
  EXPECT_EQ(selected(), (std::vector<int32_t>{0, 1, 3, 4}));
  // Shift with the arrow keys extends from the row as well.
  click_with({}, 2);
  ui::inject_key_down(ui::vk::kShift);
  ui::inject_key_down(ui::vk::kDown);
  ui::inject_key_up(ui::vk::kDown);
  ui::inject_key_down(ui::vk::kDown);
  ui::inject_key_up(ui::vk::kDown);
  ui::inject_key_up(ui::vk::kShift);
  ui::pump_pending();
  EXPECT_EQ(selected(), (std::vector<int32_t>{2, 3, 4}));
}

TEST_F(ListViewTest, CheckBoxesToggleTheStateImage) {
  ui::send_message(list, lvm::kSetExtendedStyle, lvs::kExCheckBoxes, lvs::kExCheckBoxes);
  add("a", "", "", 1);
  int32_t y = view->row_rect(0).top + 5;
  EXPECT_EQ(view->hit_test({5, y}).flags, lvht::kOnItemStateIcon);
  click(list, {5, y});
  EXPECT_EQ(view->state(0) & lvis::kStateImageMask, 2u << 12) << "checked";
  click(list, {5, y});
  EXPECT_EQ(view->state(0) & lvis::kStateImageMask, 1u << 12);
}

TEST_F(ListViewTest, RowsThatOverflowScrollByBarWheelKeysAndEnsureVisible) {
  for (int i = 0; i < 4; ++i) add(("T" + std::to_string(i)).c_str(), "1", "2", i);
  settle();
  EXPECT_FALSE(view->scroller().bar_shown());
  for (int i = 4; i < 40; ++i) add(("T" + std::to_string(i)).c_str(), "1", "2", i);
  settle();
  ASSERT_TRUE(view->scroller().bar_shown());
  auto per_page = static_cast<int32_t>(ui::send_message(list, lvm::kGetCountPerPage, 0, 0));
  EXPECT_EQ(per_page, (190 - view->header_height()) / view->row_rect(0).height());
  EXPECT_EQ(ui::send_message(list, lvm::kEnsureVisible, 30, 0), 1);
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 30 - per_page + 1)
      << "the row shows at the bottom";
  EXPECT_EQ(view->hit_test({20, view->row_rect(30).top + 2}).item, 30);
  ui::send_message(list, lvm::kEnsureVisible, 2, 0);
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 2);
  // The bar's page-down and the wheel.
  Rect b = ui::window_rect_in_parent(view->scroller().bar());
  click(list, {b.left + 8, b.bottom - 30});
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 2 + per_page);
  ui::set_focus(list);
  ui::inject_mouse_wheel(ui::client_to_screen(list, {20, 40}), 120);
  ui::pump_pending();
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 2 + per_page - 3);
  // Keys move the focus and keep it in view.
  key(ui::vk::kEnd);
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 40 - per_page);
  key(ui::vk::kHome);
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 0);
  ui::send_message(list, lvm::kScroll, 0, 5 * view->row_rect(0).height());
  EXPECT_EQ(ui::send_message(list, lvm::kGetTopIndex, 0, 0), 5);
  write_png("listview-scrolled");
}

// With both bars shown, the corner between them is the control's face: a row reaching under the
// bars (its text past the view's right edge) does not show there.
TEST_F(ListViewTest, TheCornerBetweenBothBarsShowsNoRow) {
  for (int i = 0; i < 40; ++i)
    add("Trial", "1.0", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", i);
  ui::send_message(list, lvm::kSetColumnWidth, 2, 400);
  settle();
  ASSERT_TRUE(view->scroller().bar_shown());
  ASSERT_TRUE(view->column_scroller().bar_shown());
  // Sideways to the cells' end, so that the long texts reach the view's right edge.
  ui::send_message(list, lvm::kScroll, 300, 0);
  ui::invalidate_rect(list, nullptr, true);
  settle();
  const Rect corner = view->scroller().corner_rect();
  ASSERT_FALSE(corner.is_empty());
  const Color face = gfx::system_color(gfx::sys_color::BtnFace) & 0xFFFFFF;
  auto surface = ui::window_surface(list);
  int32_t other = 0;
  for (int32_t y = corner.top; y < corner.bottom; ++y) {
    for (int32_t x = corner.left; x < corner.right; ++x)
      other += (surface->pixel(x, y) & 0xFFFFFF) != face;
  }
  EXPECT_EQ(other, 0) << "pixels of the corner that are not the face";
}

TEST_F(ListViewTest, ColumnsWiderThanTheViewScrollSidewaysWithTheirHeader) {
  for (int i = 0; i < 3; ++i) add(("T" + std::to_string(i)).c_str(), "1.0", "100", i);
  settle();
  EXPECT_FALSE(view->column_scroller().bar_shown()) << "270 pixels of columns fit in 290";
  int32_t rows_before = view->count_per_page();
  ui::send_message(list, lvm::kSetColumnWidth, 2, 200);
  settle();
  ASSERT_TRUE(view->column_scroller().bar_shown());
  EXPECT_FALSE(view->scroller().bar_shown());
  EXPECT_LT(view->count_per_page(), rows_before) << "the bar takes its height from the rows";
  // The right arrow moves the columns a few pixels; a page click a view's width.
  Rect b = ui::window_rect_in_parent(view->column_scroller().bar());
  click(list, {b.right - 3, b.top + 8});
  EXPECT_EQ(view->scroll_x(), 8);
  click(list, {b.right - 30, b.top + 8});
  EXPECT_EQ(view->scroll_x(), 380 - 290) << "no further than the last column's end";
  // Cells, hit tests and the header row move together.
  EXPECT_EQ(view->cell_rect(0, 1).left, 90 - 90);
  ListHitTest h;
  h.pt = {5, view->row_rect(0).top + 3};
  ui::send_message(list, lvm::kSubItemHitTest, 0, reinterpret_cast<LParam>(&h));
  EXPECT_EQ(h.sub_item, 1);
  codes.clear();
  click(list, {5, 5});
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), lvn::kColumnClick);
  write_png("listview-scrolled-sideways");
  // Narrowed again, the bar goes and the columns come back to the left.
  ui::send_message(list, lvm::kSetColumnWidth, 2, 90);
  settle();
  EXPECT_FALSE(view->column_scroller().bar_shown());
  EXPECT_EQ(view->scroll_x(), 0);
}

TEST_F(ListViewTest, HeaderRowIsAHeaderWhoseDividersResizeTheColumns) {
  add("Walk 1", "1.2", "108", 1);
  auto header = static_cast<Handle>(ui::send_message(list, lvm::kGetHeader, 0, 0));
  ASSERT_NE(header, kNullHandle);
  settle();
  EXPECT_EQ(ui::send_message(header, hdm::kGetItemCount, 0, 0), 3);
  // Dragging the first divider 40 pixels widens the first column, and the cells follow.
  ui::inject_drag(ui::MouseButton::Left, ui::client_to_screen(header, {90, 8}),
                  ui::client_to_screen(header, {130, 8}));
  ui::pump_pending();
  EXPECT_EQ(ui::send_message(list, lvm::kGetColumnWidth, 0, 0), 130);
  EXPECT_EQ(view->cell_rect(0, 1).left, 130);
  // The parent hears the header's own notifications and may stop a resize.
  std::vector<uint32_t> heard;
  on_notify = nullptr;
  handler = [&](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
    if (message != ui::msg::kNotify) return std::nullopt;
    auto* n = reinterpret_cast<NotifyHeader*>(lparam);
    if (n->from == header) heard.push_back(n->code);
    return n->code == hdn::kBeginTrack ? 1 : 0;
  };
  clock().advance(1000);
  ui::inject_drag(ui::MouseButton::Left, ui::client_to_screen(header, {130, 8}),
                  ui::client_to_screen(header, {60, 8}));
  ui::pump_pending();
  EXPECT_EQ(heard, (std::vector<uint32_t>{hdn::kBeginTrack}));
  EXPECT_EQ(ui::send_message(list, lvm::kGetColumnWidth, 0, 0), 130);
  // A sort arrow set through the header stays while the columns change.
  HeaderItem arrow;
  arrow.mask = hdi::kFormat;
  arrow.format = hdf::kRight | hdf::kString | hdf::kSortUp;
  ui::send_message(header, hdm::kSetItem, 1, reinterpret_cast<LParam>(&arrow));
  ui::send_message(list, lvm::kSetColumnWidth, 1, 70);
  settle();
  HeaderItem now;
  now.mask = hdi::kFormat | hdi::kWidth;
  ui::send_message(header, hdm::kGetItem, 1, reinterpret_cast<LParam>(&now));
  EXPECT_EQ(now.width, 70);
  EXPECT_TRUE(now.format & hdf::kSortUp);
  write_png("listview-header");
}

}  // namespace
}  // namespace plat::ctl::test
