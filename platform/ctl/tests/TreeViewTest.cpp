// Tree views: children filled when an item with "has children" first expands, the order of the
// expand notifications, a refused expand, selection, label editing that the parent may refuse,
// hit tests by part, and custom draw colouring one item.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ScrollBar.h"
#include "platform/ctl/TreeView.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

// Holds a tree 240 pixels wide and 210 high inside the parent. Each notification from the tree is
// first noted in codes and then handed to on_notify, whose result becomes the parent's answer; a
// test sets on_notify to refuse, accept or look at the tree in the middle of a change.
class TreeViewTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    tree = make("SysTreeView32",
                tvs::kHasButtons | tvs::kHasLines | tvs::kLinesAtRoot | tvs::kEditLabels,
                {10, 10, 250, 220}, 40);
    view = dynamic_cast<TreeView*>(Control::from_handle(tree));
    handler = [this](uint32_t message, WParam, LParam lparam) -> std::optional<LResult> {
      // Counted but not answered, so the message still takes its usual way.
      if (message == ui::msg::kContextMenu) ++context_menus;
      if (message != ui::msg::kNotify) return std::nullopt;
      auto* header = reinterpret_cast<NotifyHeader*>(lparam);
      if (header->from != tree) return std::nullopt;
      // Custom draw is left out because it comes with painting, and the tests compare codes with
      // exact lists.
      if (header->code != nm::kCustomDraw) codes.push_back(header->code);
      // With no on_notify set the answer is 0, which lets the tree go on with a selection or an
      // expand.
      if (on_notify) return on_notify(header);
      return 0;
    };
  }

  // Adds an item through the insert message, after its existing siblings. A children value of 1
  // claims children before any exist, which gives a closed item its button.
  TreeItemHandle add(TreeItemHandle parent, const char* text, int32_t children = 0) {
    TreeInsert ins;
    ins.parent = parent;
    ins.item.mask = tvif::kText | tvif::kChildren | tvif::kParam;
    ins.item.text = const_cast<char*>(text);
    ins.item.children = children;
    // Any value other than 0 would do: the handle test later expects 0 from a deleted item, which
    // must differ from what a live one gives.
    ins.item.param = 7;
    return static_cast<TreeItemHandle>(
        ui::send_message(tree, tvm::kInsertItem, 0, reinterpret_cast<LParam>(&ins)));
  }

  // With true, item_rect gives the label alone, with false the whole row. The point is in the
  // tree's client coordinates and follows scrolling, so it has to be asked for again after a
  // scroll.
  Point centre_of_label(TreeItemHandle item) {
    Rect r = view->item_rect(item, true);
    return {r.left + r.width() / 2, r.top + r.height() / 2};
  }

  Handle tree = kNullHandle;
  TreeView* view = nullptr;
  std::vector<uint32_t> codes;
  std::function<std::optional<LResult>(NotifyHeader*)> on_notify;
  int context_menus = 0;
};

// A right click tells the parent (NM_RCLICK) while the item under the pointer is marked, so that
// the parent can act on that item rather than on the selected one; then the context menu follows
// unless the parent answered.
TEST_F(TreeViewTest, ARightClickMarksTheItemUnderThePointerWhileTheParentHearsOfIt) {
  TreeItemHandle first = add(tvi::kRoot, "Trial 1");
  TreeItemHandle second = add(tvi::kRoot, "Trial 2");
  // Selects the first item, so that the marked item and the selected one differ when the second is
  // right-clicked.
  click(tree, centre_of_label(first));
  TreeItemHandle marked = 0;
  LResult answer = 0;
  // The mark is read inside the notification, because it is gone again once the parent has
  // answered.
  on_notify = [&](NotifyHeader* h) -> std::optional<LResult> {
    if (h->code == nm::kRClick)
      marked = static_cast<TreeItemHandle>(
          ui::send_message(tree, tvm::kGetNextItem, tvgn::kDropHilite, 0));
    return answer;
  };
  // Press and release are both injected before the pump, so one call delivers the whole click.
  auto right_click = [&](Point client) {
    const Point at = ui::client_to_screen(tree, client);
    ui::inject_mouse_down(ui::MouseButton::Right, at);
    ui::inject_mouse_up(ui::MouseButton::Right, at);
    ui::pump_pending();
  };
  right_click(centre_of_label(second));
  EXPECT_EQ(marked, second);
  EXPECT_EQ(ui::send_message(tree, tvm::kGetNextItem, tvgn::kCaret, 0), static_cast<LResult>(first))
      << "the selection is the parent's to change";
  EXPECT_EQ(ui::send_message(tree, tvm::kGetNextItem, tvgn::kDropHilite, 0), 0)
      << "the mark lasts only while the parent hears of the click";
  EXPECT_EQ(context_menus, 1);

  // Below the last row nothing is marked; a parent that answers keeps the context menu away.
  answer = 1;
  // The point lies below the two rows. marked still holds the second item's handle from before, so
  // a 0 afterwards shows that the notification came again and found no mark.
  right_click({20, 200});
  EXPECT_EQ(marked, 0u);
  EXPECT_EQ(context_menus, 1);
}

TEST_F(TreeViewTest, ExpandingAsksFirstSoTheParentCanFillChildren) {
  TreeItemHandle trial = add(tvi::kRoot, "Trial 1", 1);
  add(tvi::kRoot, "Trial 2", 1);
  on_notify = [&](NotifyHeader* h) -> std::optional<LResult> {
    if (h->code == tvn::kItemExpanding) {
      auto* n = reinterpret_cast<TreeNotify*>(h);
      // The notification comes before the state changes, so a closed item is about to expand and
      // an open one about to collapse.
      EXPECT_EQ(n->action, (view->state(trial) & tvis::kExpanded) ? tve::kCollapse : tve::kExpand);
      EXPECT_EQ(n->new_item.item, trial);
      EXPECT_EQ(n->new_item.children, 1) << "has children, though none exists yet";
      // The handler runs for the collapse as well; without this check the second click would add
      // the two children again.
      if (!ui::send_message(tree, tvm::kGetNextItem, tvgn::kChild, static_cast<LParam>(trial))) {
        add(trial, "Left foot");
        add(trial, "Right foot");
      }
    }
    return 0;
  };
  settle();
  // The button sits in the column before the label.
  Rect row = view->item_rect(trial, false);
  Rect label = view->item_rect(trial, true);
  // 19 / 2 is 9 in whole numbers, so the point lies 9 pixels left of the label, halfway down the
  // row.
  Point button{label.left - 19 / 2, row.top + row.height() / 2};
  TreeHitTest hit{button, 0, 0};
  EXPECT_EQ(static_cast<TreeItemHandle>(
                ui::send_message(tree, tvm::kHitTest, 0, reinterpret_cast<LParam>(&hit))),
            trial);
  EXPECT_EQ(hit.flags, tvht::kOnItemButton);
  click(tree, button);
  // The list is exact, so a click on the button must not report a change of selection either.
  EXPECT_EQ(codes, (std::vector<uint32_t>{tvn::kItemExpanding, tvn::kItemExpanded}));
  EXPECT_TRUE(view->state(trial) & tvis::kExpanded);
  // The two top-level items and the two children added by the handler.
  EXPECT_EQ(view->count(), 4u);
  EXPECT_EQ(view->text(view->next(trial, tvgn::kNextVisible)), "Left foot");
  codes.clear();
  click(tree, button);
  EXPECT_EQ(codes, (std::vector<uint32_t>{tvn::kItemExpanding, tvn::kItemExpanded}))
      << "collapsing is told too";
  EXPECT_FALSE(view->state(trial) & tvis::kExpanded);
}

// Filling a closed folder repaints only for its first child, which may give the folder its
// button; the children show as soon as the folder opens.
TEST_F(TreeViewTest, FillingAClosedFolderRepaintsOnceAndOpeningShowsItsItems) {
  // Added without claiming children, so the folder has no button until its first child arrives.
  const TreeItemHandle session = add(tvi::kRoot, "Session");
  settle();
  // Nothing may be waiting to be painted at this point, or the checks below could not tell whose
  // repaint they see.
  ASSERT_FALSE(ui::get_update_rect(tree, nullptr, false));
  const TreeItemHandle first = add(session, "Walk 1");
  EXPECT_TRUE(ui::get_update_rect(tree, nullptr, false)) << "the folder's button appears";
  settle();
  for (const char* name : {"Walk 2", "Walk 3"}) add(session, name);
  EXPECT_FALSE(ui::get_update_rect(tree, nullptr, false)) << "nothing on the screen changed";

  // A shown folder's new items and a new top-level item are painted.
  ASSERT_TRUE(view->expand(session, tve::kExpand, false));
  // Opening the folder asks for a repaint of its own, which has to be finished before the next
  // insert is judged.
  settle();
  add(session, "Walk 4");
  EXPECT_TRUE(ui::get_update_rect(tree, nullptr, false));
  settle();
  add(tvi::kRoot, "Session 2");
  EXPECT_TRUE(ui::get_update_rect(tree, nullptr, false));
  settle();
  EXPECT_EQ(view->next(session, tvgn::kNextVisible), first);
  EXPECT_EQ(view->text(view->next(view->next(first, tvgn::kNextVisible), tvgn::kNextVisible)),
            "Walk 3");
  const int32_t visible = static_cast<int32_t>(ui::send_message(tree, tvm::kGetVisibleCount, 0, 0));
  // Six rows are shown: Session, its four walks and Session 2. The result is 0 when they all fit
  // on a page.
  EXPECT_EQ(view->scroller().max_top(), std::max<int32_t>(6 - visible, 0));
}

TEST_F(TreeViewTest, ParentCanRefuseAnExpandAndAnEmptyItemHasNoButton) {
  // Locked claims children and so could expand; Leaf claims none and serves for the hit tests.
  TreeItemHandle locked = add(tvi::kRoot, "Locked", 1);
  TreeItemHandle leaf = add(tvi::kRoot, "Leaf");
  on_notify = [](NotifyHeader* h) -> std::optional<LResult> {
    // Any answer but 0 to this notification refuses the expand.
    return h->code == tvn::kItemExpanding ? 1 : 0;
  };
  EXPECT_EQ(ui::send_message(tree, tvm::kExpand, tve::kExpand, static_cast<LParam>(locked)), 0);
  EXPECT_FALSE(view->state(locked) & tvis::kExpanded);
  // The question was asked, but with the refusal no report of a finished expand may follow.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), tvn::kItemExpanded), 0);
  Rect row = view->item_rect(leaf, false);
  Rect label = view->item_rect(leaf, true);
  struct Case {
    Point p;
    uint32_t flags;
  };
  // The first point is the same 9 pixels left of the label that hits the button of an item with
  // children; here it is plain indent. The last two differ in height: 200 is inside the 210 pixel
  // view but under the rows, 500 is beyond the view.
  for (const Case& c : {Case{{label.left - 9, row.top + 5}, tvht::kOnItemIndent},
                        Case{{label.left + 3, row.top + 5}, tvht::kOnItemLabel},
                        Case{{label.right + 5, row.top + 5}, tvht::kOnItemRight},
                        Case{{20, 200}, tvht::kNowhere}, Case{{20, 500}, tvht::kBelow}}) {
    EXPECT_EQ(view->hit_test(c.p).flags, c.flags) << c.p.x << "," << c.p.y;
  }
}

TEST_F(TreeViewTest, SelectionChangesAreToldAndCanBeRefused) {
  TreeItemHandle a = add(tvi::kRoot, "A");
  TreeItemHandle b = add(tvi::kRoot, "B");
  click(tree, centre_of_label(a));
  EXPECT_EQ(view->selected(), a);
  auto* first = &codes;
  // Just the first two codes are compared, so whatever the click reports after the selection does
  // not matter.
  EXPECT_EQ(std::vector<uint32_t>(first->begin(), first->begin() + 2),
            (std::vector<uint32_t>{tvn::kSelChanging, tvn::kSelChanged}));
  on_notify = [](NotifyHeader* h) -> std::optional<LResult> {
    return h->code == tvn::kSelChanging ? 1 : 0;
  };
  key(ui::vk::kDown);
  EXPECT_EQ(view->selected(), a) << "refused";
  // Without on_notify the fixture answers 0 again, and the same key now moves the selection.
  on_notify = nullptr;
  key(ui::vk::kDown);
  EXPECT_EQ(view->selected(), b);
}

TEST_F(TreeViewTest, ItemHeightCanBeSetAndGoesBackToTheDefault) {
  TreeItemHandle a = add(tvi::kRoot, "A");
  TreeItemHandle b = add(tvi::kRoot, "B");
  const int32_t standard = static_cast<int32_t>(ui::send_message(tree, tvm::kGetItemHeight, 0, 0));
  EXPECT_EQ(ui::send_message(tree, tvm::kSetItemHeight, 30, 0), standard) << "the old height";
  EXPECT_EQ(ui::send_message(tree, tvm::kGetItemHeight, 0, 0), 30);
  // The tops of two neighbouring rows lie one item height apart.
  EXPECT_EQ(view->item_rect(b, false).top - view->item_rect(a, false).top, 30);
  // At 30 pixels a row, y 45 falls in the second row, which spans 30 to 59.
  EXPECT_EQ(view->hit_test({centre_of_label(b).x, 45}).item, b) << "rows are found at their height";
  // A height of -1 asks for the default again.
  ui::send_message(tree, tvm::kSetItemHeight, static_cast<WParam>(-1), 0);
  EXPECT_EQ(ui::send_message(tree, tvm::kGetItemHeight, 0, 0), standard);
}

TEST_F(TreeViewTest, LabelEditCanBeRefusedOrAccepted) {
  TreeItemHandle item = add(tvi::kRoot, "Walk");
  std::string told;
  bool accept = false;
  on_notify = [&](NotifyHeader* h) -> std::optional<LResult> {
    if (h->code == tvn::kEndLabelEdit) {
      auto* info = reinterpret_cast<TreeDispInfo*>(h);
      // A cancelled edit arrives with a null text, so the pointer is tested before it is copied.
      told = info->item.text ? info->item.text : "(cancelled)";
      // At the end of an edit 1 accepts the new label. When an edit begins it is the other way
      // round and 1 refuses, as the last part of this test shows.
      return accept ? 1 : 0;
    }
    return 0;
  };
  Handle edit =
      static_cast<Handle>(ui::send_message(tree, tvm::kEditLabel, 0, static_cast<LParam>(item)));
  ASSERT_NE(edit, kNullHandle);
  EXPECT_EQ(ui::window_text(edit), "Walk");
  // The typed text replaces the old label instead of being added to it: the parent is told "Run",
  // not "WalkRun".
  type("Run");
  key(ui::vk::kReturn);
  EXPECT_EQ(told, "Run");
  EXPECT_EQ(view->text(item), "Walk") << "the parent refused the new label";
  EXPECT_EQ(view->edit_window(), kNullHandle);

  // The parent would now accept any label, so if the text stays "Walk" after Escape, that is due
  // to the cancel and not to a refusal.
  accept = true;
  ui::send_message(tree, tvm::kEditLabel, 0, static_cast<LParam>(item));
  type("Jog");
  key(ui::vk::kEscape);
  EXPECT_EQ(told, "(cancelled)");
  EXPECT_EQ(view->text(item), "Walk");

  // A click on the selected item's label edits it; losing the focus ends the edit.
  click(tree, centre_of_label(item));
  ASSERT_NE(view->edit_window(), kNullHandle);
  type("Hop");
  // The edit ends as if confirmed, the parent is asked and accepts, and the label is stored.
  ui::set_focus(parent);
  EXPECT_EQ(view->text(item), "Hop");

  // The parent may refuse to start.
  on_notify = [](NotifyHeader* h) -> std::optional<LResult> {
    return h->code == tvn::kBeginLabelEdit ? 1 : 0;
  };
  EXPECT_EQ(ui::send_message(tree, tvm::kEditLabel, 0, static_cast<LParam>(item)), 0);
}

// An item marked as the drop target while something is dragged over the tree, by message or by
// its state, shows as a selected row; unmarked, it shows as before.
TEST_F(TreeViewTest, TheDropTargetIsDrawnAsASelectedRow) {
  TreeItemHandle plain = add(tvi::kRoot, "Plain");
  TreeItemHandle target = add(tvi::kRoot, "Target");
  // The selection stays on the other item, and the keyboard is elsewhere, as while dragging from
  // another window.
  ui::send_message(tree, tvm::kSelectItem, tvgn::kCaret, static_cast<LParam>(plain));
  ui::set_focus(kNullHandle);
  const Color highlight = gfx::system_color(gfx::sys_color::Highlight) & 0xFFFFFF;
  // Repaints the tree at once and reads one pixel just inside the label's top right corner, where
  // the background shows rather than a letter.
  auto label_colour = [&](TreeItemHandle item) {
    ui::invalidate_rect(tree, nullptr, true);
    ui::update_window(tree);
    auto surface = ui::window_surface(tree);
    const Rect label = view->item_rect(item, true);
    return surface->pixel(label.right - 1, label.top + 1) & 0xFFFFFF;
  };
  // Sets or clears the mark in one of two ways, which must look the same: by the item's state bit
  // or by the select message, where item 0 takes the mark away.
  auto mark = [&](bool by_state, bool on) {
    if (by_state) {
      TreeItem it;
      it.mask = tvif::kState;
      it.item = target;
      it.state = on ? tvis::kDropHilited : 0;
      // The mask limits the change to this one bit, and with state 0 it clears it.
      it.state_mask = tvis::kDropHilited;
      ui::send_message(tree, tvm::kSetItem, 0, reinterpret_cast<LParam>(&it));
    } else {
      EXPECT_EQ(ui::send_message(tree, tvm::kSelectItem, tvgn::kDropHilite,
                                 static_cast<LParam>(on ? target : 0)),
                1);
    }
  };
  for (bool by_state : {false, true}) {
    mark(by_state, true);
    write_png(by_state ? "tree-drop-state" : "tree-drop-target");
    EXPECT_EQ(label_colour(target), highlight) << by_state;
    // Plain is still the selected item, yet the highlight belongs to the marked row alone.
    EXPECT_NE(label_colour(plain), highlight) << by_state;
    mark(by_state, false);
    EXPECT_NE(label_colour(target), highlight) << by_state;
  }
  // No item has this handle, so the message answers 0 instead of 1.
  EXPECT_EQ(ui::send_message(tree, tvm::kSelectItem, tvgn::kDropHilite, 9999), 0) << "no such item";
}

TEST_F(TreeViewTest, CustomDrawColoursOneItemAndImagesShow) {
  gfx::ImageList images({16, 16}, false);
  // The strip holds two images, a green one at x 0 to 15 and a blue one at x 16 to 31. The items
  // name no image, so they show the first.
  auto strip = gfx::Bitmap::create_filled({32, 16}, 0x00008000);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 16; x < 32; ++x) strip->set_pixel(x, y, 0x00800000);
  }
  images.add(*strip);
  ui::send_message(tree, tvm::kSetImageList, tvsil::kNormal, reinterpret_cast<LParam>(&images));
  TreeItemHandle plain = add(tvi::kRoot, "Plain");
  TreeItemHandle red = add(tvi::kRoot, "Marked");
  on_notify = [&](NotifyHeader* h) -> std::optional<LResult> {
    if (h->code != nm::kCustomDraw) return 0;
    auto* cd = reinterpret_cast<CustomDrawRequest*>(h);
    // Item stages are sent because of this answer to the stage for the whole control; with the
    // default answer the next condition would never be met.
    if (cd->draw_stage == cdds::kPrePaint) return cdrf::kNotifyItemDraw;
    if (cd->draw_stage == cdds::kItemPrePaint && cd->item_spec == red)
      cd->text_background = 0x000000FF;
    return cdrf::kDoDefault;
  };
  // The rows have to be drawn anew with the custom draw handler in place before their pixels are
  // read.
  ui::invalidate_rect(tree, nullptr, true);
  write_png("tree");
  auto surface = ui::window_surface(tree);
  Rect marked = view->item_rect(red, true);
  Rect other = view->item_rect(plain, true);
  EXPECT_EQ(surface->pixel(marked.right - 1, marked.top + 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_NE(surface->pixel(other.right - 1, other.top + 1) & 0xFFFFFF, 0x0000FFu);
  // Eight pixels left of the label and eight down falls inside the 16 by 16 image, which is the
  // green one.
  EXPECT_EQ(surface->pixel(marked.left - 8, marked.top + 8) & 0xFFFFFF, 0x008000u)
      << "the item's image";
}

TEST_F(TreeViewTest, RowsThatOverflowScrollAndTheSelectionStaysInView) {
  std::vector<TreeItemHandle> trials;
  TreeItemHandle session = add(tvi::kRoot, "Session");
  for (int i = 0; i < 30; ++i)
    trials.push_back(add(session, ("Trial " + std::to_string(i)).c_str()));
  settle();
  EXPECT_FALSE(view->scroller().bar_shown()) << "collapsed, one row fits";
  view->expand(session, tve::kExpand, false);
  settle();
  ASSERT_TRUE(view->scroller().bar_shown());
  auto per_page = static_cast<int32_t>(ui::send_message(tree, tvm::kGetVisibleCount, 0, 0));
  // The view is 210 pixels high, and the division drops a row that fits in part.
  EXPECT_EQ(per_page, 210 / view->item_rect(session, false).height());
  // Selecting a row out of view scrolls to it.
  ui::send_message(tree, tvm::kSelectItem, tvgn::kCaret, static_cast<LParam>(trials[20]));
  // Session is row 0, so trials[20] is row 21, and it must become the last full row. With 13 rows
  // to a page, for example, the top row is 21 - 13 + 1 = 9 and rows 9 to 21 show.
  EXPECT_EQ(view->top_row(), 21 - per_page + 1);
  EXPECT_EQ(view->hit_test(centre_of_label(trials[20])).item, trials[20]);
  // The top row is 22 - per_page, and a trial's index is one less than its row.
  EXPECT_EQ(ui::send_message(tree, tvm::kGetNextItem, tvgn::kFirstVisible, 0),
            static_cast<LResult>(trials[static_cast<size_t>(21 - per_page)]));
  // An item made the first shown row; the last page stays full.
  ui::send_message(tree, tvm::kSelectItem, tvgn::kFirstVisible, static_cast<LParam>(trials[5]));
  // trials[5] is row 6, again because of the Session row above the trials.
  EXPECT_EQ(view->top_row(), 6);
  ui::send_message(tree, tvm::kSelectItem, tvgn::kFirstVisible, static_cast<LParam>(trials[29]));
  // There are 31 rows and trials[29] is row 30, but the top row stops at 31 - per_page, so no
  // empty space shows under the last row.
  EXPECT_EQ(view->top_row(), 31 - per_page);
  // The wheel and the bar's arrow.
  ui::set_focus(tree);
  // A turn of 120 is one notch away from the user and scrolls three rows up.
  ui::inject_mouse_wheel(ui::client_to_screen(tree, {20, 40}), 120);
  ui::pump_pending();
  EXPECT_EQ(view->top_row(), 31 - per_page - 3);
  // The bar is a child of the tree, so its rectangle is already in the tree's coordinates; the
  // point clicked lies in the arrow at its top, which scrolls one row.
  Rect b = ui::window_rect_in_parent(view->scroller().bar());
  click(tree, {b.left + 8, b.top + 3});
  EXPECT_EQ(view->top_row(), 31 - per_page - 4);
  // Home selects the first row and shows it; collapsing hides the bar again.
  key(ui::vk::kHome);
  EXPECT_EQ(view->top_row(), 0);
  write_png("treeview-scrolled");
  view->expand(session, tve::kCollapse, false);
  settle();
  EXPECT_FALSE(view->scroller().bar_shown());
}

TEST_F(TreeViewTest, ItemsWiderThanTheViewScrollSideways) {
  TreeItemHandle top = add(tvi::kRoot, "Session", 1);
  TreeItemHandle trial = add(top, "Trial", 1);
  add(tvi::kRoot, "Short");
  EXPECT_FALSE(view->side_scroller().bar_shown()) << "everything fits";
  TreeItemHandle wide =
      add(trial, "Left knee flexion angle, filtered and normalised to the gait cycle");
  // Opens both folders above the item. Until then its label is not shown and does not count toward
  // the width.
  ui::send_message(tree, tvm::kEnsureVisible, 0, static_cast<LParam>(wide));
  ASSERT_TRUE(view->side_scroller().bar_shown());
  Handle bar = view->side_scroller().bar();
  Rect before = view->item_rect(wide, true);
  EXPECT_GT(before.right, view->scroller().view_rect().right);

  // The bar's handle goes along in the last parameter, as it does when a scroll bar sends the
  // message itself. One line is 8 pixels, so every label moves 8 to the left.
  ui::send_message(tree, ui::msg::kHScroll, sb::kLineRight, static_cast<LParam>(bar));
  EXPECT_EQ(view->scroll_x(), 8);
  EXPECT_EQ(view->item_rect(wide, true).left, before.left - 8);
  EXPECT_EQ(ui::send_message(bar, sbm::kGetPos, 0, 0), 8) << "the bar shows the offset";
  // The far end shows the label's end; hit tests follow the moved items.
  ui::send_message(tree, ui::msg::kHScroll, sb::kBottom, static_cast<LParam>(bar));
  Rect end = view->item_rect(wide, true);
  EXPECT_LE(end.right, view->scroller().view_rect().right);
  // The upper check shows that the label's end is reached, this one that the scroll goes less than
  // 8 pixels beyond what that needs.
  EXPECT_GT(end.right, view->scroller().view_rect().right - 8);
  TreeHitTest hit = view->hit_test(centre_of_label(wide));
  EXPECT_EQ(hit.item, wide);
  EXPECT_EQ(hit.flags, tvht::kOnItemLabel);
  write_png("tree-scrolled-sideways");
  // Without the wide item the bar goes and the items come back.
  ui::send_message(tree, tvm::kDeleteItem, 0, static_cast<LParam>(wide));
  // The labels left over fit, so the bar goes and the offset must return to 0; otherwise they
  // would stay shifted with no bar to bring them back.
  EXPECT_FALSE(view->side_scroller().bar_shown());
  EXPECT_EQ(view->scroll_x(), 0);
}

// The tree keeps its rows, its count and its widest label up to date as items come, go, open,
// close, change their text or boldness and are sorted; after each step they must be what a walk
// of the whole tree and a fresh measuring of every shown label give.
TEST_F(TreeViewTest, RowsAndWidestLabelFollowEveryChange) {
  // Counted by the test itself, up in insert and down by hand after deletes, so that it does not
  // depend on the tree's own count.
  size_t items = 0;
  const auto insert = [&](TreeItemHandle parent, const std::string& text,
                          TreeItemHandle after = tvi::kLast) {
    TreeInsert ins;
    ins.parent = parent;
    ins.insert_after = after;
    ins.item.mask = tvif::kText;
    ins.item.text = const_cast<char*>(text.c_str());
    ++items;
    return static_cast<TreeItemHandle>(
        ui::send_message(tree, tvm::kInsertItem, 0, reinterpret_cast<LParam>(&ins)));
  };
  // Asks by message for a neighbour of an item; 0 means there is none.
  const auto next = [&](TreeItemHandle item, uint32_t relation) {
    return static_cast<TreeItemHandle>(
        ui::send_message(tree, tvm::kGetNextItem, relation, static_cast<LParam>(item)));
  };
  // The shown rows in order, from the children and the expanded states alone.
  const auto shown = [&]() {
    std::vector<TreeItemHandle> rows;
    // A std::function, so that the lambda can call itself for the children of an open item.
    std::function<void(TreeItemHandle)> walk = [&](TreeItemHandle parent) {
      for (TreeItemHandle c = next(parent, tvgn::kChild); c; c = next(c, tvgn::kNext)) {
        rows.push_back(c);
        if (view->state(c) & tvis::kExpanded) walk(c);
      }
    };
    walk(tvi::kRoot);
    return rows;
  };
  // Compares what the tree keeps between changes with what is worked out anew here: the count, the
  // two scroll ranges, each row's neighbours and position, and the widest label. It has to be
  // called with the tree scrolled to the top.
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    const std::vector<TreeItemHandle> rows = shown();
    EXPECT_EQ(view->count(), items);
    // The row positions below are reckoned from row 0 at y 0, so they would all be off if the tree
    // were scrolled down.
    ASSERT_EQ(view->top_row(), 0);
    const int32_t per_page =
        static_cast<int32_t>(ui::send_message(tree, tvm::kGetVisibleCount, 0, 0));
    EXPECT_EQ(view->scroller().max_top(),
              std::max<int32_t>(static_cast<int32_t>(rows.size()) - per_page, 0));
    int32_t widest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(next(rows[i], tvgn::kNextVisible), i + 1 < rows.size() ? rows[i + 1] : 0) << i;
      EXPECT_EQ(next(rows[i], tvgn::kPreviousVisible), i > 0 ? rows[i - 1] : 0) << i;
      const Rect row = view->item_rect(rows[i], false);
      EXPECT_EQ(row.top, static_cast<int32_t>(i) * row.height()) << i;
      // Rows past the lower edge of the view cannot be found by a point, so the hit test is left
      // out for them.
      if (row.bottom <= view->scroller().view_rect().bottom) {
        EXPECT_EQ(view->hit_test({2, row.top + 1}).item, rows[i]) << i;
      }
      // item_rect measures the label afresh, in the font the row is drawn in.
      const bool bold = (view->state(rows[i]) & tvis::kBold) != 0;
      auto dc = ui::client_dc(tree);
      gfx::Font font =
          *reinterpret_cast<const gfx::Font*>(ui::send_message(tree, ui::msg::kGetFont, 0, 0));
      // The font is a copy, so making it bold for measuring leaves the tree's own font alone.
      if (bold) font.weight = gfx::font_weight::Bold;
      dc->select_font(font);
      const Rect label = view->item_rect(rows[i], true);
      // Adding the sideways offset gives the label's place as if unscrolled. A label at 40 with
      // 200 pixels of text ends at 40 + 200 + 4 = 244.
      widest = std::max(
          widest, label.left + view->scroll_x() + dc->text_extent(view->text(rows[i])).cx + 4);
    }
    // With 244 as the widest and a view 230 wide, for example, the bar must go as far as 14; when
    // everything fits it must be 0.
    EXPECT_EQ(view->side_scroller().max_top(),
              std::max(widest - view->scroller().view_rect().width(), 0));
  };
  // The message passes a pointer and check reads the font back through one, so the font is static
  // and outlives the window.
  static const gfx::Font kFont = gfx::Font::named("MS Sans Serif", -11);
  ui::send_message(tree, ui::msg::kSetFont, reinterpret_cast<WParam>(&kFont), 1);

  TreeItemHandle a = insert(tvi::kRoot, "Ann");
  TreeItemHandle b = insert(tvi::kRoot, "Bob");
  std::vector<TreeItemHandle> sessions;
  for (int i = 0; i < 12; ++i) sessions.push_back(insert(a, "Session " + std::to_string(i)));
  // Two levels down in closed folders, so at first this label must not count toward the widest.
  TreeItemHandle deep = insert(sessions[3], "A trial with a label far wider than the tree view is");
  insert(b, "Gait");
  check("built, all closed");
  view->expand(a, tve::kExpand, false);
  check("Ann open");
  // Selecting the deep item opens the folders above it and may scroll the tree. The selection is
  // then cleared and the tree sent back to the top, as check requires.
  ui::send_message(tree, tvm::kSelectItem, tvgn::kCaret, static_cast<LParam>(deep));
  ui::send_message(tree, tvm::kSelectItem, tvgn::kCaret, 0);
  ui::send_message(tree, ui::msg::kVScroll, sb::kTop, static_cast<LParam>(view->scroller().bar()));
  check("a deep item selected opened its ancestors");
  // Three places that are not the end: before all siblings, after a named one that is the last,
  // and between two others.
  insert(sessions[3], "Walk", tvi::kFirst);
  insert(sessions[3], "Run", deep);
  insert(a, "Session 2b", sessions[2]);
  check("inserted first, after an item, in the middle");
  // Hides the widest label without deleting it, so the width has to shrink to that of the rows
  // still shown.
  view->expand(sessions[3], tve::kCollapse, false);
  check("the wide label's parent closed");
  view->expand(sessions[3], tve::kExpand, false);
  TreeItem bold;
  bold.mask = tvif::kState;
  bold.item = sessions[5];
  // The same bit in state and mask sets bold and leaves the other states, such as expanded, alone.
  // Bold text is wider, so the label needs measuring again.
  bold.state = bold.state_mask = tvis::kBold;
  ui::send_message(tree, tvm::kSetItem, 0, reinterpret_cast<LParam>(&bold));
  TreeItem renamed;
  renamed.mask = tvif::kText;
  renamed.item = deep;
  // The widest label becomes a short one, so the tree has to find which of the others is now the
  // widest.
  renamed.text = const_cast<char*>("Short");
  ui::send_message(tree, tvm::kSetItem, 0, reinterpret_cast<LParam>(&renamed));
  check("bold and renamed");
  // check takes the order from the children as they are linked, so it tests that the rows follow
  // the sort, not which order the sort gives.
  ui::send_message(tree, tvm::kSortChildren, 0, static_cast<LParam>(a));
  check("sorted");
  ui::send_message(tree, tvm::kDeleteItem, 0, static_cast<LParam>(sessions[4]));
  ui::send_message(tree, tvm::kDeleteItem, 0, static_cast<LParam>(deep));
  // Neither of the two deleted items has children, so the count falls by exactly two.
  items -= 2;
  check("removed");
  view->expand(a, tve::kCollapse, false);
  view->expand(b, tve::kExpand, false);
  check("Ann closed, Bob open");
  // Deleting the root value deletes every item, after which both scroll ranges and the count must
  // be 0.
  ui::send_message(tree, tvm::kDeleteItem, 0, static_cast<LParam>(tvi::kRoot));
  items = 0;
  check("emptied");
}

TEST_F(TreeViewTest, HandlesStayUniqueAfterDeletesAndTheLastChildFollowsChanges) {
  TreeItemHandle folder = add(tvi::kRoot, "Folder", 1);
  std::vector<TreeItemHandle> made;
  for (const char* text : {"A", "B", "C"}) made.push_back(add(folder, text));
  EXPECT_EQ(view->last_child(folder), made[2]);
  EXPECT_EQ(view->last_child(tvi::kRoot), folder);
  // An item without children answers 0.
  EXPECT_EQ(view->last_child(made[0]), 0u);

  ui::send_message(tree, tvm::kDeleteItem, 0, static_cast<LParam>(made[2]));
  // The link to the last child must move back to B, or the next insert would be hung on a deleted
  // item.
  EXPECT_EQ(view->last_child(folder), made[1]);
  // A deleted item's handle finds nothing, and no later item takes it.
  EXPECT_EQ(view->text(made[2]), "");
  EXPECT_EQ(view->next(made[2], tvgn::kPrevious), 0u);
  EXPECT_FALSE(view->remove(made[2]));
  const TreeItemHandle again = add(folder, "C");
  // Same parent, same text and same place as the deleted item, yet a new handle, so a caller that
  // kept the old one cannot reach the new item by mistake.
  EXPECT_NE(again, made[2]);
  EXPECT_EQ(view->last_child(folder), again);
  // The new item is linked right after B, which shows that the gap left by the deleted C was
  // closed.
  EXPECT_EQ(view->next(again, tvgn::kPrevious), made[1]);

  // Deleting a folder forgets its children's handles too.
  ui::send_message(tree, tvm::kDeleteItem, 0, static_cast<LParam>(folder));
  // One delete on the folder must reach all of these. made[2] is missing from the list because it
  // was deleted earlier.
  for (TreeItemHandle gone : {folder, made[0], made[1], again}) {
    EXPECT_EQ(view->next(gone, tvgn::kParent), 0u);
    // Each of these items was made with 7, so a 0 means the item is no longer found.
    EXPECT_EQ(view->param(gone), 0);
  }
  EXPECT_EQ(view->last_child(folder), 0u);
  EXPECT_EQ(view->count(), 0u);
}

}  // namespace
}  // namespace plat::ctl::test
