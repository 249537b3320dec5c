// Control bars: docking and layout, the saved bar layout, command states in idle time, toolbar
// clicks, status panes, dialog bars from templates, and the maximised child's menu item.

#include <array>

#include "platform/ctl/StatusBar.h"
#include "platform/ctl/Toolbar.h"
#include "platform/fw/DialogBar.h"
#include "platform/fw/StatusBar.h"
#include "platform/fw/ToolBar.h"
#include "platform/fw/tests/FwTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/menu/Menu.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw::test {
namespace {

// Builds frames with real bar windows and checks their places, their button and pane states, the
// saved layout and the commands they send. BarFrame puts together the full set of bars for the
// layout, saving and idle tests; the remaining tests work on the frame that start_app() provides.
// Command states reach buttons, panes and dialog controls through on_idle, so a test calls it
// before reading them. The bars are objects outside the frame that shows them, so their lifetime
// and the frame's have to be kept in step.
constexpr uint32_t kDataBarId = 139;
constexpr uint32_t kTimeBarId = 135;
constexpr uint32_t kCmdChecked = 40010;
constexpr uint32_t kCmdRecording = 40011;

// Gives one button whose command a test can handle, one whose command has no handler and a label,
// so that a single refresh can be seen to enable one button and grey the other. Rectangles are in
// dialog units, not pixels.
res::DialogTemplate bar_template(uint32_t id) {
  res::DialogTemplate t;
  t.id = id;
  t.rect = {0, 0, 100, 40};
  res::DialogControl play;
  play.class_name = "Button";
  play.text = "Play";
  play.id = static_cast<int32_t>(kCmdChecked);
  play.style = ui::ws::kVisible;
  play.rect = {2, 2, 40, 14};
  // Copied after play is complete, so class and style are shared and just the text, id and place
  // differ.
  res::DialogControl orphan = play;
  orphan.text = "Orphan";
  orphan.id = static_cast<int32_t>(kCmdNobody);
  orphan.rect = {42, 2, 80, 14};
  res::DialogControl label;
  label.class_name = "Static";
  label.text = "Time";
  // The customary id for a static control that sends no command.
  label.id = -1;
  label.style = ui::ws::kVisible;
  label.rect = {2, 20, 40, 30};
  t.controls = {play, orphan, label};
  return t;
}

// A main frame with a toolbar, a status bar and two dialog bars, as the program builds it.
struct BarFrame {
  // Not owned: the application holds the frame, so this pointer is good until the frame is taken
  // back and dropped.
  TestMainFrame* frame = nullptr;
  ToolBar toolbar;
  StatusBar status;
  DialogBar data_bar;
  DialogBar time_bar;

  // Checks with EXPECT because a failing ASSERT returns from the function in a way a constructor
  // does not allow. The bars are created on the frame first, then docking is enabled, and the
  // layout runs last, when all of them are present.
  explicit BarFrame(Application& app) {
    auto made = std::make_unique<TestMainFrame>();
    frame = made.get();
    EXPECT_TRUE(made->load_frame("Korvath", ui::ws::kOverlappedWindow | ui::ws::kVisible,
                                 {0, 0, 800, 600}, 0));
    app.set_main_frame(std::move(made));
    EXPECT_TRUE(toolbar.create(*frame, cbrs::kAlignTop | cbrs::kBorderBottom));
    // Id 0 makes a separator. The others cover a command the frame handles, one that its update
    // handler disables, one that a test may check and one without a handler.
    const std::array<uint32_t, 5> buttons{kCmdBoth, 0, kCmdDisabled, kCmdChecked, kCmdNobody};
    toolbar.set_buttons(buttons);
    EXPECT_TRUE(status.create(*frame));
    // Id 0 is the text pane on the left; the others are key indicators.
    const std::array<uint32_t, 4> panes{0, cmd::kIndicatorCaps, cmd::kIndicatorNum,
                                        cmd::kIndicatorScroll};
    status.set_indicators(panes);
    EXPECT_TRUE(data_bar.create(*frame, bar_template(kDataBarId), cbrs::kAlignLeft, kDataBarId));
    EXPECT_TRUE(time_bar.create(*frame, bar_template(kTimeBarId), cbrs::kAlignBottom, kTimeBarId));
    // The frame and the bar each state the sides they accept, and both must agree before a bar can
    // dock. The status bar is left out and keeps its place.
    frame->enable_docking(cbrs::kAlignAny);
    toolbar.enable_docking(cbrs::kAlignAny);
    data_bar.enable_docking(cbrs::kAlignAny);
    time_bar.enable_docking(cbrs::kAlignAny);
    frame->recalc_layout();
  }
};

class FwBarTest : public FwTest {
 protected:
  // Makes the application without a frame, since BarFrame brings its own. The key gives the
  // application the profile that the saved layout goes to.
  void start() {
    app_ = std::make_unique<TestApp>();
    app_->set_registry_key("Motion Lab");
  }
};

TEST_F(FwBarTest, BarsTakeTheirSidesAndTheClientGetsTheRest) {
  start();
  BarFrame f(*app_);
  Rect client = f.frame->client_rect();
  Rect tool = ui::window_rect_in_parent(f.toolbar.handle());
  Rect status = ui::window_rect_in_parent(f.status.handle());
  Rect data = ui::window_rect_in_parent(f.data_bar.handle());
  Rect time = ui::window_rect_in_parent(f.time_bar.handle());
  Rect mdi = ui::window_rect_in_parent(f.frame->mdi_client());

  // Bars at the top and bottom take the full width first and the left bar fits between them. That
  // holds although data_bar was created before time_bar, so creation order alone does not decide
  // the layout.
  EXPECT_EQ(tool, (Rect{0, 0, client.right, f.toolbar.calc_fixed_layout(true).cy}));
  EXPECT_EQ(status.bottom, client.bottom);  // the status bar stays at the very bottom
  EXPECT_EQ(time.bottom, status.top);
  EXPECT_EQ(data.left, 0);
  EXPECT_EQ(data.top, tool.bottom);
  EXPECT_EQ(data.bottom, time.top);
  EXPECT_EQ(mdi, (Rect{data.right, tool.bottom, client.right, time.top}));

  // Hiding a bar gives its space to the client.
  f.frame->show_control_bar(&f.data_bar, false);
  // No other bar is on the left, so the client area now starts at the frame's edge.
  EXPECT_EQ(ui::window_rect_in_parent(f.frame->mdi_client()).left, 0);

  // A side the frame does not accept is refused.
  f.frame->enable_docking(cbrs::kAlignTop | cbrs::kAlignBottom);
  // The toolbar itself still accepts every side; the frame's narrower choice is enough to refuse,
  // and a refused move leaves the bar where it was.
  EXPECT_FALSE(f.frame->dock_control_bar(&f.toolbar, DockSide::Right));
  EXPECT_EQ(f.toolbar.side(), DockSide::Top);
}

TEST_F(FwBarTest, SavedLayoutComesBackAfterTheFrameIsMadeAgain) {
  start();
  Rect tool_before, time_before, data_before;
  {
    // The block ends these bars before the second set is made with the same ids.
    BarFrame f(*app_);
    ASSERT_TRUE(f.frame->dock_control_bar(&f.toolbar, DockSide::Left));
    ASSERT_TRUE(f.frame->dock_control_bar(&f.data_bar, DockSide::Bottom));
    f.frame->show_control_bar(&f.time_bar, false);
    tool_before = ui::window_rect_in_parent(f.toolbar.handle());
    data_before = ui::window_rect_in_parent(f.data_bar.handle());
    f.frame->save_bar_state(*app_->profile(), "VALDRIN_BAR_STATE");
    // Drops the frame while its bars still exist. The application outlives this block and would
    // otherwise keep a frame whose bars are gone.
    app_->take_main_frame();
  }
  {
    BarFrame f(*app_);
    EXPECT_EQ(f.toolbar.side(), DockSide::Top);  // as made, before the record is read
    // The records are matched to bars by id, so the bars must have been created before this call.
    f.frame->load_bar_state(*app_->profile(), "VALDRIN_BAR_STATE");
    EXPECT_EQ(f.toolbar.side(), DockSide::Left);
    EXPECT_EQ(f.data_bar.side(), DockSide::Bottom);
    EXPECT_FALSE(f.time_bar.is_visible());
    EXPECT_TRUE(f.status.is_visible());
    // Compares whole rectangles, so the load must also have laid the frame out again and not just
    // set the sides.
    EXPECT_EQ(ui::window_rect_in_parent(f.toolbar.handle()), tool_before);
    EXPECT_EQ(ui::window_rect_in_parent(f.data_bar.handle()), data_before);
    app_->take_main_frame();
  }
  (void)time_before;
  // The record sits in the profile under the section's name.
  EXPECT_EQ(app_->profile()->get_int("VALDRIN_BAR_STATE-Summary", "Bars", 0), 4);
}

TEST_F(FwBarTest, DamagedOrForeignRecordsLeaveBarsWhereTheyAre) {
  start();
  BarFrame f(*app_);
  store::AppProfile& p = *app_->profile();
  // Announces three bars while only records 0 and 1 are written, so the loader also meets an index
  // without a section.
  p.write_int("S-Summary", "Bars", 3);
  p.write_int("S-Bar0", "BarID", static_cast<int32_t>(kIdToolBar));
  p.write_int("S-Bar0", "DockBarID", 12345);  // no such side
  p.write_int("S-Bar1", "BarID", 999);        // no such bar
  p.write_int("S-Bar1", "DockBarID", static_cast<int32_t>(DockSide::Right));
  // Bar 2 missing altogether.
  f.frame->load_bar_state(p, "S");
  EXPECT_EQ(f.toolbar.side(), DockSide::Top);
  EXPECT_TRUE(f.toolbar.is_visible());
  // A negative count stands for no records at all, so the data bar stays on the left, where it was
  // created.
  p.write_int("T-Summary", "Bars", -5);
  f.frame->load_bar_state(p, "T");
  EXPECT_EQ(f.data_bar.side(), DockSide::Left);
}

TEST_F(FwBarTest, IdleTimeRefreshesButtonsPanesAndDialogControls) {
  start();
  BarFrame f(*app_);
  bool caps_on = false;
  struct Hook : CommandTarget {
    explicit Hook(bool& caps) {
      on_update(kCmdChecked, [](CommandState& s) { s.set_check(1); });
      // The empty body is enough: having a command handler is what makes the id count as handled.
      on_command(kCmdChecked, [](uint32_t) {});
      // Captured by reference, so a change to the test's flag takes effect at the next idle pass
      // without a new handler.
      on_update(kCmdRecording, [&caps](CommandState& s) { s.enable(caps); });
    }
  };
  // The frame's routing reaches the application last; hang the handlers there.
  struct App : TestApp {
    Hook hook;
    explicit App(bool& caps) : hook(caps) {}
    bool on_cmd_msg(uint32_t id, int32_t code, CommandState* state) override {
      // The hook is asked first; an id it does not know goes on to the base class, which keeps the
      // application's own handlers working.
      return hook.on_cmd_msg(id, code, state) || TestApp::on_cmd_msg(id, code, state);
    }
  };
  App app(caps_on);
  // Ownership moves from one application to the other but the frame object stays the same, so
  // f.frame and the bars remain valid.
  app.set_main_frame(app_->take_main_frame());

  EXPECT_TRUE(app.on_idle(0));
  auto state_of = [&](uint32_t id) {
    return f.toolbar.button(f.toolbar.command_to_index(id)).state;
  };
  EXPECT_NE(state_of(kCmdBoth) & tbs::kEnabled, 0u);      // the frame handles it
  EXPECT_EQ(state_of(kCmdDisabled) & tbs::kEnabled, 0u);  // its update handler disables it
  EXPECT_NE(state_of(kCmdChecked) & tbs::kChecked, 0u);
  EXPECT_EQ(state_of(kCmdNobody) & tbs::kEnabled, 0u);  // nobody handles it

  // A pane of the program's own shows while its handler enables it.
  int caps = 1;
  // Rebinds pane 1, until now the caps indicator, to a command of the test's own with a width of
  // 40.
  f.status.set_pane_info(caps, kCmdRecording, sbps::kNormal, 40);
  f.status.set_pane_text(caps, "REC");
  app.on_idle(0);
  EXPECT_EQ(f.status.pane_text(caps), "REC");
  // The flag is still false, so the pane is disabled, yet its text is kept for when the handler
  // enables it.
  EXPECT_NE(f.status.pane(caps).style & sbps::kDisabled, 0u);
  caps_on = true;
  app.on_idle(0);
  EXPECT_EQ(f.status.pane(caps).style & sbps::kDisabled, 0u);

  EXPECT_TRUE(ui::is_window_enabled(f.data_bar.control(static_cast<int32_t>(kCmdChecked))));
  EXPECT_FALSE(ui::is_window_enabled(f.data_bar.control(static_cast<int32_t>(kCmdNobody))));
  app.take_main_frame();
}

TEST_F(FwBarTest, ToolbarClicksAndDialogBarCommandsReachTheFrame) {
  start_app();
  ToolBar toolbar;
  ASSERT_TRUE(toolbar.create(main()));
  const std::array<uint32_t, 4> buttons{kCmdBoth, 0, kCmdDisabled, kCmdNobody};
  toolbar.set_buttons(buttons);
  // A placeholder of 60 pixels for another control takes the separator's place.
  toolbar.set_button_info(1, 0, tbb::kSeparator, 60);
  EXPECT_EQ(toolbar.item_rect(1).width(), 60);
  EXPECT_EQ(toolbar.item_rect(2).left, toolbar.item_rect(1).right);

  // Presses and releases at the same point, 2 pixels inside the button's corner, since a click
  // needs both halves on one button.
  auto click = [&](int32_t index) {
    Rect r = toolbar.item_rect(index);
    ui::LParam at = ui::make_lparam(r.left + 2, r.top + 2);
    toolbar.send(ui::msg::kLButtonDown, 0, at);
    toolbar.send(ui::msg::kLButtonUp, 0, at);
  };
  click(0);
  EXPECT_EQ(main().both_commands, 1);
  app_->on_idle(0);  // the idle refresh greys the disabled button, which then ignores clicks
  click(2);
  EXPECT_EQ(main().disabled_commands, 0);

  DialogBar bar;
  ASSERT_TRUE(bar.create(main(), bar_template(kDataBarId), cbrs::kAlignLeft, kDataBarId));
  // Sent by hand with the handle of the Play button but another id: the id in wparam decides the
  // command, which travels from the bar by way of the frame to the application.
  ui::send_message(bar.handle(), ui::msg::kCommand, ui::make_wparam(kCmdAppOnly, 0),
                   static_cast<ui::LParam>(bar.control(static_cast<int32_t>(kCmdChecked))));
  EXPECT_EQ(app_->app_commands, 1);
  // The template's 100 by 40 dialog units in pixels: 100 * 6 / 4 = 150 and 40 * 13 / 8 = 65, for a
  // font with base units of 6 by 13.
  EXPECT_EQ(bar.template_size(), (Size{150, 65}));
}

TEST_F(FwBarTest, AnImageStripGivesOneImagePerSquare) {
  start_app();
  ToolBar toolbar;
  ASSERT_TRUE(toolbar.create(main()));
  toolbar.set_sizes({23, 22}, {16, 16});
  auto strip = gfx::Bitmap::create_filled({16 * 5, 16}, 0x0000FF);
  // The strip is 80 pixels wide, which gives 80 / 16 = 5 images. The result is the index of the
  // first new image: 0, then 5 for the second strip.
  EXPECT_EQ(toolbar.add_images(*strip), 0);
  EXPECT_EQ(toolbar.add_images(*strip), 5);
  EXPECT_EQ(toolbar.image_count(), 10);
  auto empty = gfx::Bitmap::create({8, 16});
  // A bitmap 8 pixels wide holds no complete 16-pixel square, so nothing is added.
  EXPECT_EQ(toolbar.add_images(*empty), -1);
}

TEST_F(FwBarTest, FrameBarsAreTheCommonControlsUnderneath) {
  start_app();
  ToolBar toolbar;
  ASSERT_TRUE(toolbar.create(main()));
  EXPECT_EQ(ui::window_class_name(toolbar.handle()), "ToolbarWindow32");
  const std::array<uint32_t, 3> buttons{kCmdBoth, 0, kCmdDisabled};
  toolbar.set_buttons(buttons);
  // The strip comes from the program's resources; its first image is blue.
  auto strip = gfx::Bitmap::create_filled({32, 15}, 0x00C0C0C0);
  // Colours are 0x00BBGGRR. The blue patch covers columns 3 to 12 and rows 3 to 11 of the first 16
  // by 15 image, so the image's middle is blue; the second image stays grey.
  for (int32_t y = 3; y < 12; ++y) {
    for (int32_t x = 3; x < 13; ++x) strip->set_pixel(x, y, 0x00FF0000);
  }
  std::vector<uint8_t> bmp = gfx::encode_bmp(*strip);
  // The entry only points at the encoded bytes, so bmp has to stay alive and unchanged while the
  // module is used.
  const res::EmbeddedFile files[] = {
      {res::ResourceType::kBitmap, 128, "mainframe.bmp", bmp.data(), bmp.size()}};
  res::ResourceModule module("bars");
  module.add_files(files);
  {
    // The bitmap is found only while this scope is open. The image count is checked after it ends,
    // which shows that the toolbar keeps what it loaded.
    res::ScopedResourceModule using_bars(module);
    EXPECT_EQ(toolbar.load_bitmap(128), 0);
    EXPECT_EQ(toolbar.load_bitmap(129), -1);
  }
  EXPECT_EQ(toolbar.image_count(), 2);
  // The control's own messages see the frame bar's buttons, and its hit test finds them.
  EXPECT_EQ(toolbar.send(ctl::tbmsg::kButtonCount), 3);
  Rect first = toolbar.item_rect(0);
  Point inside{first.left + 3, first.top + 3};
  EXPECT_EQ(toolbar.send(ctl::tbmsg::kHitTest, 0, reinterpret_cast<ui::LParam>(&inside)), 0);
  // Paints at once; without it the surface read below might not hold the drawn button yet.
  ui::update_window(toolbar.handle());
  auto surface = ui::window_surface(toolbar.handle());
  Point centre{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
  EXPECT_EQ(surface->pixel(centre.x, centre.y) & 0xFFFFFF, 0xFF0000u);

  StatusBar status;
  ASSERT_TRUE(status.create(main()));
  EXPECT_EQ(ui::window_class_name(status.handle()), "msctls_statusbar32");
  const std::array<uint32_t, 2> panes{0, cmd::kIndicatorCaps};
  status.set_indicators(panes);
  status.set_pane_text(0, "Ready");
  // Gets the control object behind the frame bar's handle. The cast gives null for any other kind
  // of control, so it is checked before use.
  auto* control = dynamic_cast<ctl::StatusBar*>(ctl::Control::from_handle(status.handle()));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->part_count(), 2);
  EXPECT_EQ(control->text(0), "Ready");
  EXPECT_EQ(control->text_kind(0), ctl::sbt::kNoBorders);
  EXPECT_EQ(control->text(1), "CAP");
  app_->on_idle(0);  // no key toggled: the indicator goes blank but keeps its text
  EXPECT_EQ(control->text(1), "");
  EXPECT_EQ(status.pane_text(1), "CAP");
  // A wider frame moves the indicator to the new right edge.
  Rect before = status.item_rect(1);
  ui::move_window(main().handle(), {0, 0, 900, 600});
  main().recalc_layout();
  EXPECT_EQ(status.item_rect(1).right, status.client_rect().right - 2);
  EXPECT_GT(status.item_rect(1).right, before.right);
}

TEST_F(FwBarTest, MaximisedChildPutsItsItemInFrontOfTheMenuBar) {
  start_app();
  // The window takes ownership of the menu, so the test fetches it again through window_menu when
  // it needs it.
  auto bar = std::make_unique<menu::Menu>();
  bar->append(menu::kString, cmd::kFileNew, "&New");
  ui::set_menu(main().handle(), std::move(bar));
  Document* first = app_->open_document_file(home().path() + "/walk.vrf");
  ASSERT_NE(first, nullptr);
  MdiChild* child = main().active_child();
  EXPECT_EQ(main().menu_offset(), 0);
  main().maximize_child(child, true);
  EXPECT_TRUE(child->is_maximized());
  // The number of items put in front of the program's own. "New" moves from position 0 to 1, so
  // code that addresses the menu bar by position has to add this offset.
  EXPECT_EQ(main().menu_offset(), 1);
  menu::Menu* menu_bar = ui::window_menu(main().handle());
  ASSERT_EQ(menu_bar->count(), 2);
  EXPECT_NE(menu_bar->sub_menu(0), nullptr);
  EXPECT_EQ(menu_bar->item_id(1), cmd::kFileNew);
  EXPECT_EQ(ui::window_rect_in_parent(child->handle()), ui::client_rect(main().mdi_client()));

  // The next child opens maximised in its place; closing all removes the item.
  Document* second = app_->open_document_file(home().path() + "/run.vrf");
  // The maximised state passes to whichever child is active, and the earlier child gives it up.
  // Closing the second document hands it back.
  EXPECT_TRUE(main().active_child()->is_maximized());
  EXPECT_FALSE(child->is_maximized());
  EXPECT_EQ(main().menu_offset(), 1);
  second->on_close_document();
  EXPECT_TRUE(child->is_maximized());
  // The last child closes here, so child must not be used after this line.
  first->on_close_document();
  EXPECT_EQ(main().menu_offset(), 0);
  EXPECT_EQ(ui::window_menu(main().handle())->count(), 1);
}

}  // namespace
}  // namespace plat::fw::test
