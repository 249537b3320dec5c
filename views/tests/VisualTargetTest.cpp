/*
 * Puts a small popup window carrying the VVisualTarget mixin on the test desktop and checks how
 * the mixin turns input into calls on the view's root visual. Simulated mouse input reaches the
 * window procedure, which translates each message into a mouse kind for the mixin; the mixin asks
 * the root and acts on the answer bits, which cover cursor, capture and whether the context menu
 * opens. The fake root and the window record what reaches them, and the tests compare those
 * records with the state of the desktop. Menus and dialogs are answered by scripted prompts, which
 * have to be queued before the input that opens them. The last test needs no window and checks the
 * lookup from kind bits to view classes.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VString.h"
#include "datamodel/VVisual.h"
#include "platform/fw/RuntimeClass.h"
#include "platform/fw/View.h"
#include "platform/fw/Wnd.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "views/VDlgProperties.h"
#include "views/VVisualTarget.h"

namespace {

// Tells the root's own menu item apart from the mixin's lock command when the tests read menus and
// recorded commands.
constexpr uint32_t kRootItem = 40001;

// A root visual that answers the mouse with set bits and records what it is asked.
class FakeRoot : public VVisual {
 public:
  // Returned for every mouse message until a test changes it, so a test sets it before the input
  // it is meant for.
  uint32_t mouse_answer = 0;
  std::vector<int32_t> mouse_kinds;
  std::string info_text;
  std::vector<std::string> contexts;
  int refreshes = 0;

  uint32_t OnMouse(int32_t kind, uint32_t, int32_t, int32_t) override {
    mouse_kinds.push_back(kind);
    return mouse_answer;
  }
  // Returns 1 even when info_text is empty, so an empty tip text counts as an answer and not as a
  // property the root lacks. Other codes return 0 and leave the value untouched.
  int32_t GetProperty(int32_t code, VType& value) override {
    if (code != VVisualTarget::kPropertyInfoText) return 0;
    value.AssignString(VString(info_text));
    return 1;
  }
  // Appends to the list and keeps what the caller already collected there.
  void CollectProperties(int32_t code, std::vector<std::string>& list) override {
    if (code == VVisualTarget::kPropertyEventContexts)
      list.insert(list.end(), contexts.begin(), contexts.end());
  }
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t, int32_t) override {
    menu.append(plat::menu::kString, kRootItem, "Root item");
  }
  void Refresh() override { ++refreshes; }

 protected:
  // Protected, so a test can neither delete a root directly nor put one on the stack; it goes away
  // through Release().
  ~FakeRoot() override = default;
};

// A graph-kind view window carrying the mixin; it records the commands it gets.
class TargetView : public plat::fw::Wnd, public VVisualTarget {
 public:
  TargetView() : VVisualTarget(kKindGraph) {}
  ~TargetView() override = default;

  // A plain pointer that the view does not own. The fixture sets it and must keep the root alive
  // as long as the view; null stands for a view without a root.
  FakeRoot* root = nullptr;
  // With -1 the view names no submenu, so a context menu starts out empty before the root and the
  // view add their items.
  int32_t menu_index = -1;
  int refreshes = 0;
  std::vector<uint32_t> commands;

  bool Make() {
    plat::ui::WindowSpec window_spec;
    // A pane's class: its windows get double clicks.
    window_spec.class_name = kViewWindowClass;
    // The window is 200 by 100 pixels with its top left corner at 100,50 on the screen. The
    // context menu test relies on this when it converts a client point to a screen position.
    window_spec.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    window_spec.rect = plat::Rect{100, 50, 300, 150};
    return create_window(std::move(window_spec));
  }

  VVisual* GetRootVisual() override { return root; }
  void Refresh() override { ++refreshes; }
  plat::fw::Wnd* GetWnd() override { return this; }
  // Gives the view an item of its own, so the tests can see that it comes after the items of the
  // root.
  void AddTargetMenuItems(plat::menu::Menu& menu) override { AddLockViewMenuItem(menu); }
  int32_t GetContextMenuIndex() const override { return menu_index; }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override {
    namespace msg = plat::ui::msg;
    if (message == msg::kCommand) {
      const uint32_t id = plat::ui::low_word(wparam);
      // The mixin is offered each command first and consumes its lock command by returning true.
      // Only what it declines is recorded, so commands never contains the lock command.
      if (!OnLockViewCommand(id)) commands.push_back(id);
      return 0;
    }
    // The mouse reaches the mixin as a pane's window hands it on.
    int32_t kind = -1;
    switch (message) {
      case msg::kLButtonDown:
        kind = VVisual::kMouseLeftDown;
        break;
      case msg::kRButtonDown:
        kind = VVisual::kMouseRightDown;
        break;
      case msg::kLButtonUp:
        kind = VVisual::kMouseLeftUp;
        break;
      case msg::kRButtonUp:
        kind = VVisual::kMouseRightUp;
        break;
      case msg::kLButtonDblClk:
        kind = VVisual::kMouseLeftDoubleClick;
        break;
      case msg::kRButtonDblClk:
        kind = VVisual::kMouseRightDoubleClick;
        break;
      case msg::kMouseMove:
        kind = VVisual::kMouseMove;
        break;
      default:
        // Returns at once, so HandleMouse is not called with the initial kind of -1 and other
        // messages keep their normal window handling.
        return Wnd::window_proc(message, wparam, lparam);
    }
    HandleMouse(kind, static_cast<uint32_t>(wparam), plat::ui::x_of(lparam),
                plat::ui::y_of(lparam));
    return 0;
  }
};

// The data lookup of the application and the time bar, as the views reach them.
class TimeBarServices : public VDataModelServices {
 public:
  VRef<VEventContext> context = MakeRef<VEventContext>("Gait");
  std::vector<VEventContext*> shown;

  // Knows a single path and returns null for any other, which lets a test include a context name
  // that cannot be resolved.
  VDataBarElement* FindApplicationData(const std::string& name) override {
    return name == "$/1 1/Events/Gait" ? context.get() : nullptr;
  }
  void ShowEventContextInTimeBar(VEventContext& shown_context) override {
    shown.push_back(&shown_context);
  }
};

class VisualTargetTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    view_ = std::make_unique<TargetView>();
    ASSERT_TRUE(view_->Make());
    // The fixture keeps the reference that comes with creation and gives it back in TearDown.
    root_ = new FakeRoot;
    view_->root = root_;
  }
  // The order matters: capture is released while the window still exists, and the view is
  // destroyed before the root because it holds only a plain pointer to it. The base fixture goes
  // last, since the window lives on its desktop.
  void TearDown() override {
    plat::ui::release_capture();
    view_.reset();
    root_->Release();
    Fixture::TearDown();
  }

  // A right click on the view at the point (client coordinates), as the desktop delivers it.
  void RightClick(plat::Point at) {
    input_.click(view_->handle(), at, plat::ui::MouseButton::Right);
  }

  std::unique_ptr<TargetView> view_;
  FakeRoot* root_ = nullptr;
  plat::testkit::DesktopInput input_{clock()};
};

TEST_F(VisualTargetTest, ViewWithoutRootIgnoresMouseMenuAndTitle) {
  view_->root = nullptr;
  // Every kind of mouse input, as the desktop delivers it. No popup is expected: the strict
  // provider fails the test if one shows.
  input_.move(view_->handle(), {10, 10});
  input_.click(view_->handle(), {10, 10});
  input_.click(view_->handle(), {12, 12}, plat::ui::MouseButton::Right);
  input_.double_click(view_->handle(), {20, 20});
  input_.double_click(view_->handle(), {30, 30}, plat::ui::MouseButton::Right);
  EXPECT_FALSE(view_->OnSetViewTitle());
  view_->ShowPropertyTip();
  EXPECT_FALSE(plat::ui::is_window_visible(view_->GetPropertyTip().handle()));
  // The fake root still exists although the view no longer returns it, so an empty record shows
  // that no input went to it by another way.
  EXPECT_TRUE(root_->mouse_kinds.empty());
}

TEST_F(VisualTargetTest, MouseResultBitsCaptureReleaseAndSetTheLastCursor) {
  struct Case {
    uint32_t bits;
    uint32_t cursor;  // the cursor resource left shown, 0 for none of ours
  };
  const Case cases[] = {
      {0x10, 164},
      {0x40, 196},
      {0x20, 165},
      {0x100, 1099},
      {0x200, 242},
      // Several bits: applied in the order 164, 196, 165, 1099, 242; the last stays.
      {0x10 | 0x40, 196},
      {0x10 | 0x20 | 0x40, 165},
      {0x200 | 0x10, 242},
      {0x100 | 0x20, 1099},
  };
  int32_t step = 0;
  for (const Case& c : cases) {
    // Starting each case from the arrow means a case that sets no cursor fails, instead of passing
    // on the cursor the case before it left.
    plat::ui::set_cursor(plat::ui::load_system_cursor(plat::ui::idc::kArrow));
    root_->mouse_answer = c.bits;
    // The pointer moved over the view, a pixel further each time.
    ++step;
    input_.move(view_->handle(), {5 + step, 5});
    ASSERT_FALSE(root_->mouse_kinds.empty());
    EXPECT_EQ(root_->mouse_kinds.back(), VVisual::kMouseMove);
    EXPECT_EQ(plat::ui::cursor_id(plat::ui::current_cursor()), c.cursor) << std::hex << c.bits;
    EXPECT_FALSE(plat::ui::is_system_cursor(plat::ui::current_cursor())) << std::hex << c.bits;
  }

  // The root gives the same answer to every message, so the bits have to be switched between the
  // press and the release: capture is taken on button down and given up on button up.
  root_->mouse_answer = VVisual::kMouseCapture;
  input_.press(view_->handle(), {5, 5});
  EXPECT_EQ(plat::ui::capture_window(), view_->handle());
  root_->mouse_answer = VVisual::kMouseReleaseCapture;
  input_.release(view_->handle(), {5, 5});
  EXPECT_EQ(plat::ui::capture_window(), plat::kNullHandle);
  EXPECT_EQ(root_->mouse_kinds.back(), VVisual::kMouseLeftUp);
}

TEST_F(VisualTargetTest, ButtonDownPutsTheShownEventContextsIntoTheTimeBar) {
  TimeBarServices services;
  ScopedDataModelServices scope(services);
  // The first path resolves through the services and the second does not. The unresolved one has
  // to be skipped, so one press shows one context and not two.
  root_->contexts = {"$/1 1/Events/Gait", "$/9 9/Missing"};
  // The root takes the right button itself: no menu opens.
  root_->mouse_answer = VVisual::kMouseHandled;
  input_.move(view_->handle(), {5, 5});
  input_.release(view_->handle(), {5, 5});
  EXPECT_TRUE(services.shown.empty()) << "only a button press asks for the contexts";
  input_.press(view_->handle(), {5, 5}, plat::ui::MouseButton::Right);
  ASSERT_EQ(services.shown.size(), 1u);
  EXPECT_EQ(services.shown[0], services.context.get());
  input_.release(view_->handle(), {5, 5}, plat::ui::MouseButton::Right);
  EXPECT_EQ(services.shown.size(), 1u);
}

TEST_F(VisualTargetTest, RightButtonUpShowsTheContextMenuUnlessTheRootHandledIt) {
  // The answer covers the press and the release of the click alike, so the root has also handled
  // the button up that would otherwise open the menu.
  root_->mouse_answer = VVisual::kMouseHandled;
  RightClick({20, 30});  // no popup expected

  root_->mouse_answer = 0;
  // Locked beforehand so that the lock item has to appear checked further down.
  view_->SetLocked(true);
  prompts()
      .expect_popup_menu()
      .with_item(kRootItem)
      .with_item(VVisualTarget::kCommandLockView)
      .with_flags(plat::prompt::kPopupRightButton)
      .choose(kRootItem);
  RightClick({20, 30});

  // Without a submenu of the view the menu holds only what the root and the view added.
  const plat::prompt::PopupMenuRequest* request = prompts().transcript().back().popup_menu();
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(request->menu.items.size(), 2u);
  EXPECT_EQ(request->menu.items[0].id, kRootItem);
  EXPECT_EQ(request->menu.items[1].id, VVisualTarget::kCommandLockView);
  EXPECT_EQ(request->menu.items[1].text, "Lock View");
  EXPECT_TRUE(request->menu.items[1].is_checked());
  // The menu position is in screen coordinates: the window's corner at 100,50 plus the client
  // point 20,30 gives 120,80.
  EXPECT_EQ(request->position, (plat::Point{120, 80}));
  // The chosen command goes through the view's command routing.
  EXPECT_EQ(view_->commands, std::vector<uint32_t>{kRootItem});

  // A submenu the program's menus do not hold leaves the menu to the root and the view.
  view_->menu_index = 99;
  // No choice is scripted, so this menu closes without a command and the count of recorded
  // commands stays at 1.
  prompts().expect_popup_menu().with_item(kRootItem);
  RightClick({20, 30});
  EXPECT_EQ(prompts().transcript().back().popup_menu()->menu.items.size(), 2u);
  EXPECT_EQ(view_->commands.size(), 1u) << "a dismissed menu sends nothing";
}

// "Lock View" of the menu a right click opens locks the view and shows checked, and chosen again
// unlocks it; another item of the menu leaves the lock alone.
TEST_F(VisualTargetTest, LockViewFromTheMenuTogglesAndOtherItemsLeaveIt) {
  // Opens the menu with a right click only to read the item's state. The check mark is therefore
  // read from a newly built menu each time, not from the lock flag.
  const auto lock_item_checked = [&] {
    const plat::menu::MenuSnapshot menu =
        plat::testkit::MenuAt(input_, prompts(), view_->handle(), {20, 30});
    const plat::menu::MenuSnapshotItem* item = menu.find(VVisualTarget::kCommandLockView);
    EXPECT_NE(item, nullptr) << menu.to_string();
    return item != nullptr && item->is_checked();
  };
  EXPECT_FALSE(view_->IsLocked());
  EXPECT_FALSE(lock_item_checked());
  plat::testkit::ChooseAt(input_, prompts(), view_->handle(), {20, 30}, kRootItem);
  EXPECT_FALSE(view_->IsLocked());
  plat::testkit::ChooseAt(input_, prompts(), view_->handle(), {20, 30},
                          VVisualTarget::kCommandLockView);
  EXPECT_TRUE(view_->IsLocked());
  EXPECT_TRUE(lock_item_checked());
  plat::testkit::ChooseAt(input_, prompts(), view_->handle(), {20, 30},
                          VVisualTarget::kCommandLockView);
  EXPECT_FALSE(view_->IsLocked());
  EXPECT_FALSE(lock_item_checked());
  // Both lock commands were consumed by the mixin, so only the root's item reached the view's own
  // handling.
  EXPECT_EQ(view_->commands, std::vector<uint32_t>{kRootItem});
}

TEST_F(VisualTargetTest, SetViewTitleRenamesTheRootOnOkOnly) {
  root_->SetName("Graph 1");
  prompts().expect_dialog(VVisualTarget::kEnterTextDialog).cancel();
  EXPECT_FALSE(view_->OnSetViewTitle());
  EXPECT_EQ(root_->GetName(), "Graph 1");

  prompts()
      .expect_dialog(VVisualTarget::kEnterTextDialog)
      .set_field("1026", "Knee angles")
      .answer(plat::prompt::kDialogOk);
  EXPECT_TRUE(view_->OnSetViewTitle());
  EXPECT_EQ(root_->GetName(), "Knee angles");
  // One refresh for two dialogs: the cancelled one must not redraw the root.
  EXPECT_EQ(root_->refreshes, 1);

  // The dialog opened with the prompt and the root's name.
  const auto& fields = prompts().transcript().back().dialog_fields;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"1288", "Enter Title for View"}, {"1026", "Graph 1"}};
  EXPECT_EQ(fields, expected);
}

TEST_F(VisualTargetTest, TipNearTheDesktopCornerMovesInsideAndEmptyTextHides) {
  const plat::Rect desktop = plat::ui::desktop_rect();
  // Two pixels from the corner leaves no room for the tip below and to the right of the pointer,
  // which forces it to be moved.
  plat::ui::inject_mouse_move(plat::Point{desktop.right - 2, desktop.bottom - 2});
  root_->info_text = "Right Knee Angle\r\n12.5 deg";
  view_->ShowPropertyTip();
  const plat::Handle tip = view_->GetPropertyTip().handle();
  // A second tip object measures the same text, so the expected size follows from the text and no
  // pixel numbers are fixed here.
  const plat::Size size = VDlgProperties().SetText(root_->info_text);
  EXPECT_TRUE(plat::ui::is_window_visible(tip));
  // The tip is pushed back until it ends exactly at the desktop's edges. On a desktop of 1000 by
  // 800, a tip of 90 by 40 would start at 910,760 and not at the pointer's 998,798.
  EXPECT_EQ(plat::ui::window_rect(tip),
            (plat::Rect{desktop.right - size.cx, desktop.bottom - size.cy, desktop.right,
                        desktop.bottom}));

  // With enough room the tip's top left corner sits exactly at the pointer.
  plat::ui::inject_mouse_move(plat::Point{40, 30});
  view_->ShowPropertyTip();
  EXPECT_EQ(plat::ui::window_rect(tip).top_left(), (plat::Point{40, 30}));

  root_->info_text.clear();
  view_->ShowPropertyTip();
  EXPECT_FALSE(plat::ui::is_window_visible(tip));

  // The tip is shown again first, so that HidePropertyTip has a visible window to hide.
  root_->info_text = "x";
  view_->ShowPropertyTip();
  view_->HidePropertyTip();
  EXPECT_FALSE(plat::ui::is_window_visible(tip));
}

TEST_F(VisualTargetTest, RedrawCodesRefreshOrUpdateTheWindowUnlessItHoldsTheCapture) {
  view_->Update(VVisualTarget::kCodeRedraw, nullptr);
  EXPECT_EQ(view_->refreshes, 1);

  // Gives the window something to paint; without an invalid area an immediate update would paint
  // nothing, and the paint count would prove nothing about the capture.
  plat::ui::invalidate_rect(view_->handle(), nullptr, false);
  plat::ui::set_capture(view_->handle());
  const uint32_t before = plat::ui::paint_count(view_->handle());
  view_->Update(VVisualTarget::kCodeUpdateNow, nullptr);
  EXPECT_EQ(plat::ui::paint_count(view_->handle()), before);

  plat::ui::release_capture();
  // The area is not invalidated again. The update skipped during the capture left it pending, so
  // this one paints exactly once.
  view_->Update(VVisualTarget::kCodeUpdateNow, nullptr);
  EXPECT_EQ(plat::ui::paint_count(view_->handle()), before + 1);

  view_->Update(13, nullptr);  // other codes do nothing
  EXPECT_EQ(view_->refreshes, 1);
}

// A stand-in registered under a view class name when the program has no such class yet.
const plat::fw::RuntimeClass* ClassNamed(const char* name) {
  static std::list<std::unique_ptr<plat::fw::RuntimeClass>> stand_ins;
  if (const plat::fw::RuntimeClass* found = plat::fw::RuntimeClass::find(name)) return found;
  stand_ins.push_back(
      std::make_unique<plat::fw::RuntimeClass>(name, &plat::fw::View::kClass, nullptr));
  return stand_ins.back().get();
}

TEST(VisualTargetClasses, EachKindBitNamesItsViewClassAndNothingElseDoes) {
  const std::pair<int32_t, const char*> kinds[] = {{1, "VViewWorkspace"}, {2, "VViewGraph"},
                                                   {4, "VViewTimebar"},   {8, "VViewVideo"},
                                                   {16, "VHtmlView"},     {32, "VRichEditView"}};
  for (const auto& [kind, name] : kinds) {
    const plat::fw::RuntimeClass* expected = ClassNamed(name);
    EXPECT_EQ(VVisualTarget::GetViewClassByKind(kind), expected) << kind;
  }
  // A kind has to match one bit exactly. 3 is 1 and 2 together and 6 is 2 and 4, so neither may
  // pick one of its parts; 64 and 128 lie above the highest known bit, and -1 has every bit set.
  for (int32_t kind : {0, 3, 6, 64, 128, -1, 0x7FFFFFFF}) {
    EXPECT_EQ(VVisualTarget::GetViewClassByKind(kind), nullptr) << kind;
  }
}

}  // namespace
