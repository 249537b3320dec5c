// The framework with a program's resources: menu bars from templates that follow the active
// child's template, the save question's text from the string table, indicator texts and dialog
// bars by template id.

#include <array>

#include "platform/fw/DialogBar.h"
#include "platform/fw/StatusBar.h"
#include "platform/fw/tests/FwTest.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Requests.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw::test {
namespace {

using menu::kByCommand;
using menu::kByPosition;
using menu::kGrayed;
using menu::kNoItem;
using menu::kPopup;
using menu::kString;
using menu::Menu;
using res::kTemplateEnd;
using res::MenuTemplateEntry;

constexpr uint32_t kMainMenu = 128;
constexpr uint32_t kReportMenu = 129;

// The list is flat: a kPopup entry opens a level that the next kTemplateEnd closes. The three
// commands therefore land inside File, and the bar itself has one item.
constexpr MenuTemplateEntry kMainEntries[] = {
    {kPopup, 0, "&File"},
    {kString, cmd::kFileNew, "&New"},
    {kString, cmd::kFileOpen, "&Open..."},
    {kString, kCmdNobody, "Nothing"},
    {kTemplateEnd},
};
// Each pop-up has its own end entry, which gives a bar of two items with View at position 1.
constexpr MenuTemplateEntry kReportEntries[] = {
    {kPopup, 0, "&File"}, {kString, cmd::kFileNew, "&New"}, {kTemplateEnd},
    {kPopup, 0, "&View"}, {kString, kCmdBoth, "Both"},      {kTemplateEnd},
};
constexpr res::StringEntry kStrings[] = {
    {kIdAskToSave, "Save changes to %s?"},
    {cmd::kIndicatorCaps, "CAP"},
    {cmd::kIndicatorNum, "NUM"},
    {cmd::kIndicatorScroll, "SCRL"},
};
constexpr res::DialogControlEntry kBarControls[] = {
    {"Button", "Play", 40020, ui::ws::kVisible, 2, 2, 40, 12},
};

// Puts a module with strings, two menus and one dialog in scope before any application exists, so
// that frames and bars find their resources by id while they are created. Tests here call
// start_with_menus, since start_app passes 0 for both menu ids.
class FwResourceTest : public FwTest {
 protected:
  void SetUp() override {
    FwTest::SetUp();
    module_.add_strings(kStrings);
    const std::array<res::MenuResource, 2> menus{res::MenuResource{kMainMenu, kMainEntries},
                                                 res::MenuResource{kReportMenu, kReportEntries}};
    module_.add_menus(menus);
    res::DialogEntry bar;
    bar.cx = 120;
    bar.cy = 30;
    bar.controls = kBarControls;
    const std::array<res::DialogResource, 1> dialogs{res::DialogResource{135, bar}};
    module_.add_dialogs(dialogs);
    scope_ = std::make_unique<res::ScopedResourceModule>(module_);
  }
  void TearDown() override {
    // The application is taken down while the module is still in scope, the reverse of the order
    // in SetUp.
    FwTest::TearDown();
    scope_.reset();
  }

  // Differs from start_app in the ids only: the document template names kReportMenu and the main
  // frame kMainMenu, so the bar on show tells whose menu is in use.
  void start_with_menus() {
    app_ = std::make_unique<TestApp>();
    template_ = app_->add_doc_template(std::make_unique<DocTemplate>(
        kReportMenu, TestDocument::kClass, MdiChild::kClass, TestView::kClass));
    auto frame = std::make_unique<TestMainFrame>();
    ASSERT_TRUE(frame->load_frame("Korvath", ui::ws::kOverlappedWindow | ui::ws::kVisible,
                                  {0, 0, 800, 600}, kMainMenu));
    main_ = frame.get();
    app_->set_main_frame(std::move(frame));
  }

  res::ResourceModule module_{"fw-test"};
  std::unique_ptr<res::ScopedResourceModule> scope_;
};

TEST_F(FwResourceTest, MenuBarFollowsTheActiveChildsTemplate) {
  start_with_menus();
  Menu* bar = ui::window_menu(main().handle());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 1);
  EXPECT_EQ(bar->text(0, kByPosition), "&File");

  // Before it opens, the pop-up's items take their states from the routing.
  Menu* file = bar->sub_menu(0);
  // The message carries the pop-up's pointer in wparam, and its items are updated before
  // send_message returns, so the states can be read at once.
  ui::send_message(main().handle(), ui::msg::kInitMenuPopup, reinterpret_cast<ui::WParam>(file), 0);
  EXPECT_EQ(file->state(cmd::kFileOpen, kByCommand) & kGrayed, 0u);
  // Nothing on the route handles kCmdNobody, and an item without a handler is greyed.
  EXPECT_NE(file->state(kCmdNobody, kByCommand) & kGrayed, 0u);

  // No such file is created: TestDocument::read only records the path and reports success.
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  ASSERT_NE(doc, nullptr);
  // The bar is asked for again after each change of the active child, because the earlier pointer
  // belongs to the menu that was shown before.
  bar = ui::window_menu(main().handle());
  ASSERT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->text(1, kByPosition), "&View");

  main().maximize_child(main().active_child(), true);
  // A maximized child adds one item to the bar, so the report menu's 2 become 3.
  EXPECT_EQ(ui::window_menu(main().handle())->count(), 3);

  // Closing the maximized child has to undo both changes, the added item and the report menu,
  // which brings the count from 3 back to 1.
  doc->on_close_document();
  bar = ui::window_menu(main().handle());
  ASSERT_EQ(bar->count(), 1);
  EXPECT_EQ(bar->item_id(0), kNoItem);  // the File pop-up of the frame's own menu
}

TEST_F(FwResourceTest, SaveQuestionAndIndicatorsUseTheStringTable) {
  start_with_menus();
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  doc->set_modified();
  // The expected question is set up before save_modified asks it. The %s of the string table entry
  // is filled with the file's name without its folder, and the answer No still gives true, so the
  // caller may go on without saving.
  prompts()
      .expect_message_box(kIdAskToSave)
      .with_text("Save changes to walk.vrf?")
      .answer(prompt::kAnswerNo);
  EXPECT_TRUE(doc->save_modified());

  StatusBar status;
  ASSERT_TRUE(status.create(main()));
  // The id 0 makes pane 0 the message pane, so the three indicators are panes 1 to 3 and SCRL is
  // the last.
  const std::array<uint32_t, 4> panes{0, cmd::kIndicatorCaps, cmd::kIndicatorNum,
                                      cmd::kIndicatorScroll};
  status.set_indicators(panes);
  EXPECT_EQ(status.pane_text(1), "CAP");
  EXPECT_EQ(status.pane_text(3), "SCRL");
  // The message pane stretches over what the indicators leave.
  Rect message = status.item_rect(0);
  Rect caps = status.item_rect(1);
  EXPECT_GT(message.width(), caps.width());
  // The last pane ends 2 units short of the client area's right edge.
  EXPECT_EQ(status.item_rect(3).right, status.client_rect().right - 2);
  // The indicators take their state from idle processing, so it has to run before the style is
  // read.
  app_->on_idle(0);  // no key toggled: the indicators show disabled
  EXPECT_NE(status.pane(1).style & sbps::kDisabled, 0u);

  DialogBar bar;
  // No dialog 999 is registered, so create reports failure; 135 is the id given in SetUp.
  EXPECT_FALSE(bar.create(main(), 999, cbrs::kAlignBottom, 999));
  ASSERT_TRUE(bar.create(main(), 135, cbrs::kAlignBottom, 135));
  EXPECT_NE(bar.control(40020), kNullHandle);
  EXPECT_EQ(ui::window_text(bar.control(40020)), "Play");
}

}  // namespace
}  // namespace plat::fw::test

namespace plat::fw::test {
namespace {

TEST_F(FwResourceTest, MenuSelectionShowsTheCommandsPromptInTheMessagePane) {
  // Only the part of a prompt before the line break goes to the message pane; "Open" after it is
  // not shown there.
  constexpr res::StringEntry kPrompts[] = {
      {kIdIdleMessage, "Ready"},
      {cmd::kFileOpen, "Open an existing report\nOpen"},
  };
  // The module has been in scope since SetUp, and strings added to it now are still found.
  module_.add_strings(kPrompts);
  start_with_menus();
  StatusBar status;
  ASSERT_TRUE(status.create(main()));
  const std::array<uint32_t, 2> panes{0, cmd::kIndicatorCaps};
  status.set_indicators(panes);

  main().send(ui::msg::kMenuSelect, ui::make_wparam(cmd::kFileOpen, 0), 1);
  EXPECT_EQ(status.pane_text(0), "Open an existing report");
  // With 0xFFFF in the high word and no menu in lparam, the message means that the menu has
  // closed, and the idle text takes the prompt's place.
  main().send(ui::msg::kMenuSelect, ui::make_wparam(0, 0xFFFF), 0);  // the menu closed
  EXPECT_EQ(status.pane_text(0), "Ready");
  // Here lparam carries a pointer to the text itself, so no string table entry is needed.
  main().send(fwmsg::kSetMessageString, 0, reinterpret_cast<ui::LParam>("Reading walk.c3d"));
  EXPECT_EQ(status.pane_text(0), "Reading walk.c3d");
}

}  // namespace
}  // namespace plat::fw::test
