// Windows: creation and destruction messages, the tree, geometry of the frame model, text,
// styles, showing and enabling.

#include <cstring>

#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/tests/UiTest.h"

namespace plat::ui::test {
namespace {

class WindowTest : public UiTest {};

TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
  Handle top = make_top();
  ASSERT_NE(top, kNullHandle);
  // sequence() drops the kinds not listed, so other messages may come in between without failing
  // the test.
  EXPECT_EQ(
      sequence(top, {msg::kNcCreate, msg::kCreate, msg::kMove, msg::kSize, msg::kShowWindow,
                     msg::kNcActivate, msg::kActivate, msg::kSetFocus}),
      (std::vector<uint32_t>{msg::kNcCreate, msg::kCreate, msg::kMove, msg::kSize, msg::kShowWindow,
                             msg::kNcActivate, msg::kActivate, msg::kSetFocus}));
  auto create = messages_of(top, msg::kCreate);
  ASSERT_EQ(create.size(), 1u);
  auto* cs = reinterpret_cast<const CreateStruct*>(create[0].lparam);
  (void)cs;  // valid only during the call; the size message tells the client size
  auto size = messages_of(top, msg::kSize);
  // The size message carries the client width in its low part, and the client rectangle starts at
  // 0, so its right edge is that width.
  EXPECT_EQ(x_of(size[0].lparam), client_rect(top).right);
  // A top-level window created visible becomes active and takes the focus without a further call.
  EXPECT_EQ(active_window(), top);
  EXPECT_EQ(focus_window(), top);
}

TEST_F(WindowTest, CreateStructCarriesTheRequest) {
  CreateStruct seen;
  std::string name;
  // The structure and its text are copied while kCreate is running, since they hold only during
  // that call. Returning nullopt lets creation go on as usual.
  handler = [&](Handle, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
    if (m == msg::kCreate) {
      seen = *reinterpret_cast<const CreateStruct*>(l);
      name = seen.name;
    }
    return std::nullopt;
  };
  int token = 0;
  WindowSpec window_spec;
  window_spec.class_name = kClassName;
  window_spec.text = "Report Frame";
  window_spec.style = ws::kOverlappedWindow;
  window_spec.rect = {10, 20, 310, 220};
  window_spec.create_params = &token;
  Handle h = create_window(std::move(window_spec));
  ASSERT_NE(h, kNullHandle);
  EXPECT_EQ(seen.create_params, &token);
  EXPECT_EQ(seen.x, 10);
  // The request carries sizes, not far edges: 220 - 20 = 200.
  EXPECT_EQ(seen.cy, 200);
  EXPECT_EQ(name, "Report Frame");
  EXPECT_EQ(window_text(h), "Report Frame");
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
  struct Case {
    uint32_t refusing;
    LResult answer;
  };
  // The two messages refuse in different ways: kNcCreate by answering 0, kCreate by answering -1.
  for (Case c : {Case{msg::kNcCreate, 0}, Case{msg::kCreate, -1}}) {
    log.clear();
    handler = [&](Handle, uint32_t m, WParam, LParam) -> std::optional<LResult> {
      if (m == c.refusing) return c.answer;
      return std::nullopt;
    };
    Handle seen = kNullHandle;
    WindowSpec window_spec;
    window_spec.class_name = kClassName;
    // create_window returns a null handle here, so this hook is how the test learns which window
    // to look for in the log.
    window_spec.on_handle = [&](Handle h) { seen = h; };
    EXPECT_EQ(create_window(std::move(window_spec)), kNullHandle) << c.refusing;
    EXPECT_NE(seen, kNullHandle);
    EXPECT_FALSE(is_window(seen));
    // A window refused halfway still gets its last message, once, so a procedure can release what
    // it set up.
    EXPECT_EQ(count(seen, msg::kNcDestroy), 1u);
    EXPECT_EQ(log.front().message, msg::kNcCreate);  // on_handle came before any message
  }
  // The handler refers to variables of the loop, which are gone now.
  handler = nullptr;
  WindowSpec unknown;
  unknown.class_name = "NoSuchClass";
  EXPECT_EQ(create_window(std::move(unknown)), kNullHandle);
  // The child style without a parent is refused, just as an unknown class is.
  WindowSpec orphan;
  orphan.class_name = kClassName;
  orphan.style = ws::kChild;
  EXPECT_EQ(create_window(std::move(orphan)), kNullHandle);
}

TEST_F(WindowTest, DestroyGoesDownForDestroyAndUpForNcDestroy) {
  Handle top = make_top();
  Handle child = make_child(top, {0, 0, 50, 50}, 1);
  Handle grandchild = make_child(child, {0, 0, 10, 10}, 2);
  // No child style is given, so the parent named here becomes an owner, and an owner is raised to
  // the top-level window above it.
  WindowSpec owned_spec;
  owned_spec.class_name = kClassName;
  owned_spec.parent = child;  // owner: the top-level ancestor
  Handle owned = create_window(std::move(owned_spec));
  EXPECT_EQ(owner_of(owned), top);
  log.clear();
  EXPECT_TRUE(destroy_window(top));
  std::vector<std::pair<Handle, uint32_t>> order;
  for (const Recorded& r : log) {
    if (r.message == msg::kDestroy || r.message == msg::kNcDestroy)
      order.emplace_back(r.window, r.message);
  }
  // The owned window goes completely before its owner starts. Then kDestroy runs down from top to
  // grandchild and kNcDestroy back up, so a parent hears of its end while its children still exist
  // and is the last to finish.
  std::vector<std::pair<Handle, uint32_t>> expected{
      {owned, msg::kDestroy},   {owned, msg::kNcDestroy},    {top, msg::kDestroy},
      {child, msg::kDestroy},   {grandchild, msg::kDestroy}, {grandchild, msg::kNcDestroy},
      {child, msg::kNcDestroy}, {top, msg::kNcDestroy}};
  EXPECT_EQ(order, expected);
  for (Handle h : {top, child, grandchild, owned}) EXPECT_FALSE(is_window(h));
  // Destroying a dead handle is refused, and neither activation nor focus stays behind on it.
  EXPECT_FALSE(destroy_window(top));
  EXPECT_EQ(active_window(), kNullHandle);
  EXPECT_EQ(focus_window(), kNullHandle);
}

TEST_F(WindowTest, DestroyingItselfInsideAHandlerIsSafe) {
  Handle top = make_top();
  Handle child = make_child(top, {0, 0, 50, 50});
  // Two nested cases: the window is destroyed while its own posted message is being handled, and
  // during that destruction the child goes before the walk down the tree gets to it.
  handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == msg::kUser) {
      destroy_window(h);
      return 1;
    }
    if (m == msg::kDestroy && h == top) destroy_window(child);  // a child destroyed early
    return std::nullopt;
  };
  post_message(top, msg::kUser, 0, 0);
  pump_pending();
  EXPECT_FALSE(is_window(top));
  EXPECT_FALSE(is_window(child));
  // The child is reached by the handler and by its parent's destruction, yet must hear its end
  // once.
  EXPECT_EQ(count(child, msg::kNcDestroy), 1u);
  // A dead handle is harmless to address: sending answers 0 and posting is refused.
  EXPECT_EQ(send_message(top, msg::kUser, 0, 0), 0);
  EXPECT_FALSE(post_message(top, msg::kUser, 0, 0));
}

TEST_F(WindowTest, AWindowDestroyedByItsOwnSizeOrShowHandlerLeavesTheCallerSafe) {
  // Each of these messages is sent in the middle of a move or a show, so the call has more work to
  // do when its window vanishes.
  for (uint32_t killer : {msg::kSize, msg::kShowWindow, msg::kActivate, msg::kSetFocus}) {
    // Made hidden and before the handler is set, so that the deadly message comes from the call
    // below and not from creation.
    Handle top = make_top({0, 0, 100, 100}, ws::kOverlappedWindow);
    handler = [&](Handle h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
      if (m == killer) destroy_window(h);
      // With no result given, the message still goes on to the default procedure, which must cope
      // with the handle that has just died.
      return std::nullopt;
    };
    // Only the first case needs a changed size; showing the hidden window maximised brings the
    // other three messages.
    if (killer == msg::kSize) {
      move_window(top, {0, 0, 300, 300});
    } else {
      show_window(top, sw::kShowMaximized);
    }
    EXPECT_FALSE(is_window(top)) << killer;
    // Cleared before the next round, or creating the next window would already set it off.
    handler = nullptr;
    pump_pending();
  }
}

TEST_F(WindowTest, FrameModelGivesTheClientArea) {
  struct Case {
    uint32_t style;
    uint32_t ex_style;
    bool menu;
    // Counted from the window's outer corner, for a window 200 wide and 100 high.
    Rect client_in_window;
  };
  // A plain border takes 1 pixel, the caption-only frame 3 and the overlapped frame 4. The caption
  // adds 19 on top, 4 + 19 = 23, and a menu bar another 19, giving 42. In the last case the client
  // edge takes 2 and each scroll bar 17: 200 - 2 - 17 = 181 across and 100 - 2 - 17 = 81 down.
  const Case cases[] = {
      {ws::kPopup, 0, false, {0, 0, 200, 100}},
      {ws::kPopup | ws::kBorder, 0, false, {1, 1, 199, 99}},
      {ws::kOverlappedWindow, 0, false, {4, 23, 196, 96}},
      {ws::kOverlappedWindow, 0, true, {4, 42, 196, 96}},
      {ws::kPopup | ws::kCaption, 0, false, {3, 22, 197, 97}},
      {ws::kPopup | ws::kVScroll | ws::kHScroll, ws::kExClientEdge, false, {2, 2, 181, 81}},
  };
  for (const Case& c : cases) {
    WindowSpec window_spec;
    window_spec.class_name = kClassName;
    window_spec.style = c.style;
    window_spec.ex_style = c.ex_style;
    window_spec.rect = {50, 60, 250, 160};
    if (c.menu) {
      window_spec.menu = std::make_unique<menu::Menu>();
      window_spec.menu->append(0, 100, "&File");
    }
    Handle h = create_window(std::move(window_spec));
    Rect client = client_rect(h);
    Point origin = client_to_screen(h, Point{0, 0});
    // Taking off the window's corner (50, 60) turns the screen position into one inside the
    // window.
    Rect in_window = Rect::from_origin(origin - Point{50, 60}, client.size());
    EXPECT_EQ(in_window, c.client_in_window) << std::hex << c.style;
    destroy_window(h);
  }
}

TEST_F(WindowTest, ChildCoordinatesMapThroughTheTree) {
  Handle top = make_top({100, 100, 500, 400});
  Handle child = make_child(top, {10, 20, 110, 120});
  Handle inner = make_child(child, {5, 5, 25, 25});
  Point top_origin = client_to_screen(top, Point{0, 0});
  EXPECT_EQ(client_to_screen(child, Point{0, 0}), (top_origin + Point{10, 20}));
  // Offsets add up along the tree, as these children have no frame: 10 + 5 + 1 = 16 across and 20
  // + 5 + 1 = 26 down.
  EXPECT_EQ(client_to_screen(inner, Point{1, 1}), (top_origin + Point{16, 26}));
  EXPECT_EQ(map_point(inner, top, Point{0, 0}), (Point{15, 25}));
  EXPECT_EQ(window_rect(child), Rect::from_origin(top_origin + Point{10, 20}, Size{100, 100}));
  // In top's client area inner spans 15 to 35 across and 25 to 45 down. The first point falls in
  // it, the second only in child, the third beyond both.
  EXPECT_EQ(window_from_point(top_origin + Point{17, 27}), inner);
  EXPECT_EQ(window_from_point(top_origin + Point{12, 22}), child);
  EXPECT_EQ(window_from_point(top_origin + Point{300, 200}), top);
  EXPECT_EQ(window_from_point(Point{5, 5}), kNullHandle);
  EXPECT_EQ(child_window_from_point(top, Point{12, 22}), child);
  // A point over no child gives the parent itself, not a null handle.
  EXPECT_EQ(child_window_from_point(top, Point{300, 200}), top);
  // Inner is still enabled, but a disabled parent hides its whole subtree from the search, so the
  // point falls through to top.
  enable_window(child, false);
  EXPECT_EQ(window_from_point(top_origin + Point{17, 27}),
            top);  // disabled windows are passed over
  show_window(inner, sw::kHide);
  EXPECT_FALSE(is_window_visible(inner));
  // The child keeps its own visible style; it counts as invisible because a window above it is
  // hidden.
  show_window(top, sw::kHide);
  EXPECT_FALSE(is_window_visible(child));
  EXPECT_EQ(window_from_point(top_origin + Point{300, 200}), kNullHandle);
}

TEST_F(WindowTest, TreeNavigationAndZOrder) {
  Handle top = make_top();
  Handle a = make_child(top, {0, 0, 10, 10}, 11);
  Handle b = make_child(top, {0, 0, 10, 10}, 12);
  Handle c = make_child(top, {0, 0, 10, 10}, 13);
  EXPECT_EQ(children_of(top), (std::vector<Handle>{c, b, a}));  // the newest on top
  // These relations follow the stacking order: First is the topmost, Next goes one down and
  // Previous one up.
  EXPECT_EQ(related_window(top, Relation::Child), c);
  EXPECT_EQ(related_window(c, Relation::Next), b);
  EXPECT_EQ(related_window(a, Relation::Previous), b);
  EXPECT_EQ(related_window(b, Relation::First), c);
  EXPECT_EQ(related_window(b, Relation::Last), a);
  EXPECT_EQ(child_by_id(top, 12), b);
  EXPECT_EQ(window_id(a), 11u);
  EXPECT_EQ(parent_of(a), top);
  EXPECT_TRUE(is_child(top, a));
  EXPECT_EQ(top_level_of(a), top);
  // The flags make the call ignore the empty rectangle, so only the stacking order changes.
  set_window_pos(a, kInsertTop, {}, swp::kNoMove | swp::kNoSize);
  EXPECT_EQ(children_of(top).front(), a);
  set_window_pos(a, kInsertBottom, {}, swp::kNoMove | swp::kNoSize);
  EXPECT_EQ(children_of(top).back(), a);
  Handle other = make_top();
  // The old parent is returned, so a null handle can stand for refusal in the check below.
  EXPECT_EQ(set_parent(b, other), top);
  EXPECT_EQ(parent_of(b), other);
  EXPECT_EQ(set_parent(other, b), kNullHandle);  // never under its own child
}

TEST_F(WindowTest, TextGoesThroughTheMessagesAndKeepsWholeCharacters) {
  Handle h = make_top();
  EXPECT_TRUE(set_window_text(h, "Gang Analyse – Bericht"));
  EXPECT_EQ(window_text(h), "Gang Analyse – Bericht");
  char buffer[16];
  // Filled with x, so a missing terminator would show up in the string comparison.
  std::memset(buffer, 'x', sizeof buffer);
  // 13 bytes fit before the 3-byte dash: the copy stops before it, never inside it.
  LResult n = send_message(h, msg::kGetText, 15, reinterpret_cast<LParam>(buffer));
  // One of the 15 bytes is kept for the terminator. Of the 14 left, 13 hold the text and the last
  // stays unused, as the dash needs three.
  EXPECT_EQ(n, 13);
  EXPECT_STREQ(buffer, "Gang Analyse ");
  // With no room at all, not even a terminator can be written, and the count is 0.
  EXPECT_EQ(send_message(h, msg::kGetText, 0, reinterpret_cast<LParam>(buffer)), 0);
}

TEST_F(WindowTest, LongValuesAndStyles) {
  Handle h = make_top();
  // Setting returns the value held before, which is 0 in a new window.
  EXPECT_EQ(set_window_long(h, gwl::kUserData, 1234), 0);
  EXPECT_EQ(window_long(h, gwl::kUserData), 1234);
  // Offset 8 is the last that works: an 8-byte value there ends exactly at byte 16.
  EXPECT_EQ(set_window_long(h, 8, -5), 0);
  EXPECT_EQ(window_long(h, 8), -5);
  EXPECT_EQ(set_window_long(h, 9, 1), 0);  // would run past the 16 extra bytes
  // Reading past the extra bytes gives 0, the same as a value never set.
  EXPECT_EQ(window_long(h, 16), 0);
  Rect before = client_rect(h);
  // Cleared so that the count below holds only the size message of the style change.
  log.clear();
  EXPECT_TRUE(modify_style(h, ws::kCaption, 0));
  // The window keeps its outer size, so the 19 pixels of the caption go to the client area.
  EXPECT_EQ(client_rect(h).bottom, before.bottom + 19);
  EXPECT_EQ(count(h, msg::kSize), 1u);
  // The caption is already gone; false says that nothing changed.
  EXPECT_FALSE(modify_style(h, ws::kCaption, 0));
  EXPECT_TRUE(window_style(h) & ws::kVisible);
  modify_style(h, ws::kVisible, 0);  // visibility changes only by showing
  EXPECT_TRUE(window_style(h) & ws::kVisible);
  WindowProc original = window_proc(h);
  // The old procedure is handed back, so it could be put back or called on. From here this
  // window's messages pass by the fixture's procedure and are not logged.
  WindowProc previous =
      set_window_proc(h, [](Handle w, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == msg::kUser) return 77;
        return default_window_proc(w, m, wp, lp);
      });
  EXPECT_EQ(previous, original);
  EXPECT_EQ(send_message(h, msg::kUser, 0, 0), 77);
}

TEST_F(WindowTest, MaximiseFillsTheDesktopAndRestoreReturns) {
  Handle h = make_top({100, 100, 400, 300}, ws::kOverlappedWindow);
  // The result tells whether the window was visible before, and this one was created hidden.
  EXPECT_FALSE(show_window(h, sw::kShowMaximized));
  EXPECT_TRUE(is_zoomed(h));
  EXPECT_EQ(window_rect(h), desktop_rect());
  auto sizes = messages_of(h, msg::kSize);
  EXPECT_EQ(sizes.back().wparam, kSizeMaximized);
  show_window(h, sw::kRestore);
  // The rectangle from before maximising is remembered and comes back exactly.
  EXPECT_EQ(window_rect(h), (Rect{100, 100, 400, 300}));
  EXPECT_FALSE(is_zoomed(h));
  show_window(h, sw::kMinimize);
  EXPECT_TRUE(is_iconic(h));
  EXPECT_EQ(messages_of(h, msg::kSize).back().wparam, kSizeMinimized);
  Handle frame = make_child(h, {0, 0, 10, 10});
  // The parent is restored first, so that its client area has its proper size when the child is
  // fitted to it.
  show_window(h, sw::kRestore);
  show_window(frame, sw::kShowMaximized);
  // A maximised child fills its parent's client area, where a top-level window fills the desktop.
  EXPECT_EQ(window_rect_in_parent(frame), client_rect(h));
}

TEST_F(WindowTest, MovingAndSizingAnnounceOnlyChanges) {
  Handle top = make_top();
  Handle child = make_child(top, {10, 10, 60, 60});
  log.clear();
  // Both edges shift by 10 and the width stays 50, so a move is announced but no size.
  move_window(child, {20, 10, 70, 60});
  EXPECT_EQ(count(child, msg::kMove), 1u);
  EXPECT_EQ(count(child, msg::kSize), 0u);
  // The corner stays at (20, 10), so only the size is announced: 90 - 20 = 70 by 90 - 10 = 80. The
  // log is not cleared, so the counts add up across the calls.
  move_window(child, {20, 10, 90, 90});
  EXPECT_EQ(count(child, msg::kMove), 1u);
  EXPECT_EQ(count(child, msg::kSize), 1u);
  EXPECT_EQ(point_of(messages_of(child, msg::kSize)[0].lparam), (Point{70, 80}));
  move_window(child, {20, 10, 90, 90});
  EXPECT_EQ(count(child, msg::kSize), 1u);
}

TEST_F(WindowTest, DisablingTakesTheFocusAndCloseDestroys) {
  Handle top = make_top();
  Handle child = make_child(top, {0, 0, 10, 10});
  set_focus(child);
  EXPECT_EQ(focus_window(), child);
  // The result tells whether the window was disabled before, hence false here and true when it is
  // enabled again below.
  EXPECT_FALSE(enable_window(child, false));
  // The focus moves up to the parent and is not left on a window that takes no input.
  EXPECT_EQ(focus_window(), top);
  EXPECT_FALSE(is_window_enabled(child));
  EXPECT_EQ(set_focus(child), kNullHandle);
  EXPECT_EQ(focus_window(), top);
  EXPECT_TRUE(enable_window(child, true));
  // One message for disabling and one for enabling.
  EXPECT_EQ(count(child, msg::kEnable), 2u);
  // No handler is set, so it is the default procedure that answers the close by destroying the
  // window.
  send_message(top, msg::kClose, 0, 0);
  EXPECT_FALSE(is_window(top));
}

TEST_F(WindowTest, ClassesRegisterOnceByNameInAnyCase) {
  WindowClass c;
  c.name = "Valdrin Pane";
  uint16_t atom = register_class(c);
  // Class names get their numbers from 0xC000 upwards, which leaves 0 free to mean refusal.
  EXPECT_GE(atom, 0xC000);
  c.name = "VALDRIN PANE";
  EXPECT_EQ(register_class(c), 0);
  EXPECT_TRUE(find_class("valdrin pane", nullptr));
  // Class names and registered messages share one table of names, so the same name in any case
  // gives the same number.
  EXPECT_EQ(register_window_message("valdrin pane"), atom);
  WindowSpec window_spec;
  window_spec.class_name = "Valdrin Pane";
  Handle h = create_window(std::move(window_spec));
  EXPECT_FALSE(unregister_class("Valdrin Pane"));  // in use
  // The last window of the class has to go before the class can.
  destroy_window(h);
  EXPECT_TRUE(unregister_class("Valdrin Pane"));
  EXPECT_EQ(register_window_message(""), 0u);
}

}  // namespace
}  // namespace plat::ui::test

namespace plat::ui::test {
namespace {

class FrameControlsTest : public UiTest {};

TEST_F(FrameControlsTest, CloseBoxClosesTheWindowAsTheSystemCommand) {
  Handle top = make_top();
  // The box counts from the window's corner, while the hit test and the click both take screen
  // points, so the window's origin is added.
  Rect box = close_box_rect(top);
  ASSERT_FALSE(box.is_empty());
  Point centre =
      window_rect(top).top_left() + Point{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  EXPECT_EQ(send_message(top, msg::kNcHitTest, 0, make_lparam(centre.x, centre.y)), kHtClose);
  // No handler steps in, so the way from the click to the window's end lies wholly in the default
  // handling.
  inject_click(MouseButton::Left, centre);
  pump_pending();
  EXPECT_FALSE(is_window(top));
}

TEST_F(FrameControlsTest, ClickOnTheMenuBarDropsThatMenuAndSendsTheCommand) {
  auto bar = std::make_unique<menu::Menu>();
  auto file = std::make_unique<menu::Menu>();
  file->append(menu::kString, 101, "&Open");
  auto view = std::make_unique<menu::Menu>();
  view->append(menu::kString, 201, "&Toolbar");
  bar->append_popup(menu::kString, std::move(file), "&File");
  bar->append_popup(menu::kString, std::move(view), "&View");
  Handle top = make_top();
  set_menu(top, std::move(bar));
  std::vector<MenuBarItem> items = menu_bar_items(top);
  ASSERT_EQ(items.size(), 2u);
  // Adding 1 lets the items touch: the first may end exactly where the second begins.
  EXPECT_LT(items[0].rect.right, items[1].rect.left + 1);
  Point at = window_rect(top).top_left() +
             Point{items[1].rect.left + 8, (items[1].rect.top + items[1].rect.bottom) / 2};
  EXPECT_EQ(send_message(top, msg::kNcHitTest, 0, make_lparam(at.x, at.y)), kHtMenu);

  // The answer is lined up before the click, because the menu opens while the queue is being
  // pumped.
  prompts().expect_popup_menu().choose(201);
  std::vector<uint32_t> commands;
  bool init_popup_for_view = false;
  handler = [&](Handle, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
    // The message carries the menu about to open; its first item, 201, tells View's menu from
    // File's.
    if (m == msg::kInitMenuPopup)
      init_popup_for_view = reinterpret_cast<menu::Menu*>(w)->item_id(0) == 201;
    if (m == msg::kCommand) commands.push_back(low_word(w));
    return std::nullopt;
  };
  inject_click(MouseButton::Left, at);
  pump_pending();
  EXPECT_TRUE(init_popup_for_view);
  EXPECT_EQ(commands, std::vector<uint32_t>{201});

  // Clicked again at once, the press comes as a double click: the menu drops again.
  prompts().expect_popup_menu().choose(201);
  inject_click(MouseButton::Left, at);
  pump_pending();
  EXPECT_EQ(commands, (std::vector<uint32_t>{201, 201}));
}

}  // namespace
}  // namespace plat::ui::test

namespace plat::ui::test {
namespace {

using MenuMnemonicTest = FrameControlsTest;

TEST_F(MenuMnemonicTest, AltWithTheMarkedLetterDropsThatMenuFromAnyWindowOfTheFrame) {
  auto bar = std::make_unique<menu::Menu>();
  auto file = std::make_unique<menu::Menu>();
  file->append(menu::kString, 101, "&Open");
  auto view = std::make_unique<menu::Menu>();
  view->append(menu::kString, 201, "&Toolbar");
  bar->append_popup(menu::kString, std::move(file), "&File");
  // A doubled '&' is a literal one in the text, so the mark belongs to the V that follows the
  // single '&'.
  bar->append_popup(menu::kString, std::move(view), "Save && &View");
  Handle top = make_top();
  set_menu(top, std::move(bar));
  Handle child = make_child(top, {10, 10, 100, 100});
  // With the focus on the child the keys go there first, so the menu bar has to be found from the
  // frame above it.
  set_focus(child);

  std::vector<uint32_t> commands;
  handler = [&](Handle, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
    if (m == msg::kCommand) commands.push_back(low_word(w));
    return std::nullopt;
  };
  // The letter goes down and up while Alt is held, which makes it a menu letter and not typed
  // text.
  auto alt_with = [&](uint32_t key) {
    inject_key_down(vk::kMenu);
    inject_key_down(key);
    inject_key_up(key);
    inject_key_up(vk::kMenu);
    pump_pending();
  };
  prompts().expect_popup_menu().with_item(201).choose(201);
  alt_with('V');  // the letter after a single '&', not after "&&"
  EXPECT_EQ(commands, std::vector<uint32_t>{201});
  EXPECT_EQ(count(child, msg::kChar), 0u);  // Alt with a letter types nothing

  prompts().expect_popup_menu().with_item(101).choose(101);
  alt_with('F');
  EXPECT_EQ(commands, (std::vector<uint32_t>{201, 101}));
  // No menu choice is lined up for this key, and the list of commands keeps its two entries.
  alt_with('Q');  // no item is marked with it: nothing drops
  EXPECT_EQ(commands.size(), 2u);
}

}  // namespace
}  // namespace plat::ui::test
