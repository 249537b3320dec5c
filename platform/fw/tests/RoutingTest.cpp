// Runtime classes and the command routing: view, document, frame, application, with update
// handlers that stop a command and a component that puts itself first.

#include "platform/fw/CommandTarget.h"
#include "platform/fw/RuntimeClass.h"
#include "platform/fw/tests/FwTest.h"
#include "platform/menu/Menu.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw::test {
namespace {

class FwRoutingTest : public FwTest {};

TEST(FwRuntimeClassTest, FindsCreatesAndAnswersKinds) {
  // The class is found by its bare name, without the namespace.
  const RuntimeClass* view_class = RuntimeClass::find("TestView");
  ASSERT_NE(view_class, nullptr);
  EXPECT_TRUE(view_class->is_derived_from(View::kClass));
  EXPECT_TRUE(view_class->is_derived_from(Object::kClass));
  EXPECT_FALSE(view_class->is_derived_from(Document::kClass));

  std::unique_ptr<View> view = create_as<View>("TestView");
  ASSERT_NE(view, nullptr);
  // The object was made through a View pointer and a name, yet it reports its exact class, down to
  // the same RuntimeClass object that find returned.
  EXPECT_TRUE(view->is_kind_of(TestView::kClass));
  EXPECT_EQ(&view->runtime_class(), view_class);

  // Unknown names, abstract classes and the wrong kind give nothing.
  EXPECT_EQ(RuntimeClass::find("NoSuchView"), nullptr);
  EXPECT_EQ(RuntimeClass::find("testview"), nullptr);  // stored names match exactly
  EXPECT_EQ(create_as<View>("View"), nullptr);
  EXPECT_EQ(create_as<Document>("TestView"), nullptr);
  EXPECT_EQ(create_as<View>("NoSuchView"), nullptr);
}

TEST(FwCommandMapTest, RangesAndLaterEntriesWin) {
  struct Target : CommandTarget {
    std::vector<uint32_t> seen;
    Target() {
      // The order of these entries matters: 105 lies in the range too, and the entry added last is
      // the one that gets it.
      on_command_range(100, 109, [this](uint32_t id) { seen.push_back(id); });
      on_command(105, [this](uint32_t) { seen.push_back(5000); });  // a derived override
      on_update_range(100, 109, [](CommandState& s) { s.set_check(1); });
    }
  } target;
  EXPECT_TRUE(target.on_cmd_msg(100, kCodeCommand, nullptr));
  EXPECT_TRUE(target.on_cmd_msg(105, kCodeCommand, nullptr));
  EXPECT_TRUE(target.on_cmd_msg(109, kCodeCommand, nullptr));
  EXPECT_FALSE(target.on_cmd_msg(110, kCodeCommand, nullptr));
  // 100 and 109 show that both ends of the range belong to it, 105 went to the later entry as 5000
  // and not to the range handler as well, and 110 lies outside and left nothing.
  EXPECT_EQ(target.seen, (std::vector<uint32_t>{100, 5000, 109}));
  bool handled = false;
  CommandState s = target.query_state(103, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(s.check(), 1);
  // handled is still true from the query for 103, so this also shows that a query without a match
  // writes false rather than leaving the flag alone.
  target.query_state(99, &handled);
  EXPECT_FALSE(handled);
}

TEST_F(FwRoutingTest, ViewComesBeforeFrameAndApplicationIsLast) {
  start_app();
  TestDocument* doc = static_cast<TestDocument*>(reports().open_document_file(""));
  ASSERT_NE(doc, nullptr);
  // The cast holds because the template made by start_app names TestView as its view class.
  auto* view = static_cast<TestView*>(doc->views().front());

  // View, frame and application all have a handler for this command, so the three counters show
  // that the route ends at the first one that takes it.
  menu_command(main().handle(), kCmdBoth);
  EXPECT_EQ(view->both_commands, 1);
  EXPECT_EQ(main().both_commands, 0);
  EXPECT_EQ(app_->both_commands, 0);

  menu_command(main().handle(), kCmdAppOnly);
  EXPECT_EQ(app_->app_commands, 1);

  menu_command(main().handle(), kCmdDocument);
  EXPECT_EQ(doc->document_commands, 1);

  // A command given inside the child frame goes the main frame's whole way.
  menu_command(main().active_child()->handle(), kCmdAppOnly);
  EXPECT_EQ(app_->app_commands, 2);

  // Without a view the frame handles it.
  doc->on_close_document();
  menu_command(main().handle(), kCmdBoth);
  // The frame's count goes from 0 to 1 while the application's stays at 0, which places the frame
  // before the application on the route.
  EXPECT_EQ(main().both_commands, 1);
  EXPECT_EQ(app_->both_commands, 0);
}

TEST_F(FwRoutingTest, DisabledUpdateStateStopsTheCommand) {
  start_app();
  // A command that arrives as a window message is checked against its update state first, and the
  // disabled state keeps the handler from running. on_cmd_msg below makes no such check.
  menu_command(main().handle(), kCmdDisabled);
  EXPECT_EQ(main().disabled_commands, 0);
  // The handler itself still runs when the routing is asked directly.
  EXPECT_TRUE(main().on_cmd_msg(kCmdDisabled, kCodeCommand, nullptr));
  EXPECT_EQ(main().disabled_commands, 1);
  // With no handler anywhere on the route, execute_command reports false.
  EXPECT_FALSE(main().execute_command(kCmdNobody));
}

TEST_F(FwRoutingTest, ComponentPutsItselfBeforeTheApplicationsMap) {
  struct Manager : CommandTarget {
    int seen = 0;
    Manager() {
      on_command(kCmdAppOnly, [this](uint32_t) { ++seen; });
    }
  };
  // The manager is on no route of its own; it sees commands only because this override asks it
  // first. A true result ends the search, so TestApp's map is reached only for what the manager
  // declines.
  struct FirstApp : TestApp {
    Manager manager;
    bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override {
      if (manager.on_cmd_msg(id, code, state)) return true;
      return TestApp::on_cmd_msg(id, code, state);
    }
  };
  auto app = std::make_unique<FirstApp>();
  auto frame = std::make_unique<TestMainFrame>();
  ASSERT_TRUE(frame->load_frame("Korvath", ui::ws::kOverlappedWindow, {0, 0, 400, 300}, 0));
  // The handle is taken before the frame is moved into the application, as the local pointer is
  // empty afterwards.
  Handle h = frame->handle();
  app->set_main_frame(std::move(frame));
  menu_command(h, kCmdAppOnly);
  EXPECT_EQ(app->manager.seen, 1);
  // TestApp has a handler for the same command, so its 0 shows that the manager replaced it rather
  // than ran alongside it.
  EXPECT_EQ(app->app_commands, 0);
}

TEST_F(FwRoutingTest, MenuItemsFollowTheirUpdateHandlersBeforeShowing) {
  start_app();
  auto bar = std::make_unique<menu::Menu>();
  auto popup = std::make_unique<menu::Menu>();
  // The three commands cover three cases: one with an update handler that disables it, one without
  // a handler, and one with a handler but no update handler, which stays enabled. The separator
  // has no command and must not disturb the update.
  popup->append(menu::kString, kCmdDisabled, "Disabled");
  popup->append(menu::kString, kCmdNobody, "Nobody");
  popup->append(menu::kString, kCmdAppOnly, "App");
  popup->append(menu::kSeparator);
  bar->append_popup(menu::kPopup, std::move(popup), "&File");
  ui::set_menu(main().handle(), std::move(bar));
  // The pop-up was moved into the bar and the bar into the window, so it has to be fetched back
  // through the window.
  menu::Menu* file = ui::window_menu(main().handle())->sub_menu(0);
  ui::send_message(main().handle(), ui::msg::kInitMenuPopup, reinterpret_cast<ui::WParam>(file), 0);
  EXPECT_NE(file->state(kCmdDisabled, menu::kByCommand) & menu::kGrayed, 0u);
  EXPECT_NE(file->state(kCmdNobody, menu::kByCommand) & menu::kGrayed, 0u);  // no handler
  EXPECT_EQ(file->state(kCmdAppOnly, menu::kByCommand) & menu::kGrayed, 0u);
}

// A click on a pane of the active frame makes it the frame's active view, which the main frame's
// commands then reach, and gives it the keyboard, as on every desktop.
TEST_F(FwRoutingTest, AClickedPaneOfTheActiveFrameTakesItsCommandsAndTheKeyboard) {
  start_app();
  TestDocument* doc = static_cast<TestDocument*>(reports().open_document_file(""));
  ASSERT_NE(doc, nullptr);
  MdiChild* child = main().active_child();
  ASSERT_NE(child, nullptr);
  auto* first = static_cast<TestView*>(doc->views().front());
  // The template gives the child frame one view only, so the second is made by hand on the same
  // document, with a pane id of its own.
  CreateContext context;
  context.document = doc;
  context.view_class = &TestView::kClass;
  auto* second = static_cast<TestView*>(child->create_view(context, kIdPaneFirst + 1));
  ASSERT_NE(second, nullptr);
  // The two panes side by side in the child frame.
  const Rect c = ui::client_rect(child->handle());
  // Rect holds edges, not sizes: with a client width of 400 the panes span 0 to 200 and 200 to
  // 400. They must not overlap, or the click could land in the wrong one.
  ui::move_window(first->handle(), {0, 0, c.width() / 2, c.height()});
  ui::move_window(second->handle(), {c.width() / 2, 0, c.width(), c.height()});
  ui::show_window(second->handle(), ui::sw::kShow);
  ASSERT_EQ(ui::active_window(), main().handle());
  // Creating and showing the second pane has not made it active, so the change checked below comes
  // from the click.
  ASSERT_EQ(child->active_view(), first);

  const Rect r = ui::window_rect(second->handle());
  // The point is 5 units inside the pane's corner, taken from its window rectangle. The queue has
  // to be pumped before the click's effects are checked.
  ui::inject_click(ui::MouseButton::Left, {r.left + 5, r.top + 5});
  ui::pump_pending();
  EXPECT_EQ(child->active_view(), second);
  EXPECT_EQ(ui::focus_window(), second->handle());
  // The command goes to the main frame and not to a pane, so the view that counts it is the one
  // the child frame holds as active.
  menu_command(main().handle(), kCmdBoth);
  EXPECT_EQ(second->both_commands, 1);
  EXPECT_EQ(first->both_commands, 0);

  // And back to the first pane.
  const Rect f = ui::window_rect(first->handle());
  // The first pane was active at the start, so this click shows that the change works in both
  // directions and that the keyboard follows it back.
  ui::inject_click(ui::MouseButton::Left, {f.left + 5, f.top + 5});
  ui::pump_pending();
  EXPECT_EQ(child->active_view(), first);
  EXPECT_EQ(ui::focus_window(), first->handle());
}

}  // namespace
}  // namespace plat::fw::test
