// The main frame: its bars, the script buttons and their file, the bar layout in the registry,
// the 20 ms playback timer and the private clipboard format.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datamodel/VDataSingleValue.h"
#include "datamodel/VTreeNode.h"
#include "foundation/IStreamPersistent.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/StatusBar.h"
#include "platform/fw/DialogBar.h"
#include "platform/fw/ToolBar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Requests.h"
#include "platform/store/AppProfile.h"
#include "platform/store/AtomicFile.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/tests/ScriptLinkStandIn.h"
#include "shell/tests/ShellTest.h"
#include "views/VFormatBar.h"
#include "views/VProgressStatusBar.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

// Tests call start_app themselves, because the script images and the scripts file have to be on
// disk before the program starts. Several stop and start it again to see what one run hands to the
// next.
class MainFrameTest : public ShellTest {
 protected:
  // The hyperlink types are in force before the program starts, as the hyperlink subsystem's are.
  void SetUp() override {
    ShellTest::SetUp();
    link_scope_ = std::make_unique<ScopedStreamServices>(link_services_);
  }
  void TearDown() override {
    ShellTest::TearDown();
    // Released after the base tear-down, the reverse of SetUp, so the link types can still be
    // streamed while the base closes down.
    link_scope_.reset();
  }

  // Usable only while the program runs. The frame is looked up on each call, so a test that
  // restarts the program gets the new frame, but references taken before stop_app must not be used
  // afterwards.
  VMainFrame& frame() { return *app_->GetMainFrame(); }

  // A report frame in the main frame, showing the report.
  VPanedWndFrame* open_frame(VValdrinViewerDoc& document) {
    // The downcast holds because the object handed to add_child is the VPanedWndFrame made in the
    // same expression.
    auto* child =
        static_cast<VPanedWndFrame*>(frame().add_child(std::make_unique<VPanedWndFrame>()));
    plat::fw::CreateContext context{&document, &VViewText::kClass, nullptr};
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(child->load_child(frame(), 0, &context));
    return child;
  }

  // The scripts file as a test writes it: the head, then the record's bytes.
  void write_scripts_file(const std::function<void(VObjectStreamer&)>& record) {
    // Replaces any scripts file already in the program folder. The stream is declared after the
    // file and so is destroyed before it, and the flush pushes the record out while the file is
    // still open.
    std::ofstream file(program_folder() + "/ValdrinScripts.vsc", std::ios::binary);
    VObjectStreamerIOStream stream(file, nullptr, nullptr, 0, std::string());
    record(stream);
    stream.Flush();
  }
  // A scripts file of version 1 assigning each button index its title, with a link to the title.
  void write_scripts(const std::vector<std::pair<uint32_t, std::string>>& entries) {
    // The record is the version byte, then for each button a true mark, the index, the title and
    // the link, and a false mark at the end. One entry {2, "Walk"} gives 1, true, 2, "Walk", its
    // link, false.
    write_scripts_file([&](VObjectStreamer& s) {
      s.WriteByte(1);
      for (const auto& [index, title] : entries) {
        FakeLink link;
        link.target = title;
        s.WriteBool(1).WriteUInt(index).WriteString(title);
        s.WriteObject(link);
      }
      s.WriteBool(0);
    });
  }

  // Declared before link_scope_, which is built on it, so that it is destroyed after the scope if
  // both are still there.
  LinkServices link_services_;
  std::unique_ptr<ScopedStreamServices> link_scope_;
};

TEST_F(MainFrameTest, CreationMakesTheBarsTheTimerAndTheClipboardFormat) {
  start_app();
  ASSERT_NE(frame().GetToolBar(), nullptr);
  EXPECT_EQ(frame().GetToolBar()->bar_id(), plat::fw::kIdToolBar);
  EXPECT_EQ(frame().GetToolBar()->side(), plat::fw::DockSide::Top);

  VProgressStatusBar* status = frame().GetStatusBar();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->bar_id(), plat::fw::kIdStatusBar);
  // Panes 1 to 3 are the keyboard indicators; the test looks at the first and last of them, and
  // the count fixes how many there are.
  ASSERT_EQ(status->count(), 4);
  EXPECT_EQ(status->pane(1).id, plat::fw::cmd::kIndicatorCaps);
  EXPECT_EQ(status->pane(3).id, plat::fw::cmd::kIndicatorScroll);

  plat::fw::ToolBar* format = frame().GetFormatBar();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->bar_id(), 32818u);
  EXPECT_EQ(format->count(), 16);
  EXPECT_EQ(format->button(4).id, 32822u);
  EXPECT_EQ(format->button(15).id, 33118u);
  EXPECT_EQ(format->text(), "Formatting");

  ASSERT_NE(frame().GetDataBar(), nullptr);
  EXPECT_EQ(frame().GetDataBar()->bar_id(), 139u);
  EXPECT_EQ(frame().GetDataBar()->side(), plat::fw::DockSide::Left);
  ASSERT_NE(frame().GetTimeBar(), nullptr);
  EXPECT_EQ(frame().GetTimeBar()->bar_id(), 135u);
  EXPECT_EQ(frame().GetTimeBar()->side(), plat::fw::DockSide::Bottom);

  EXPECT_EQ(frame().GetPlaybackTimer(), VMainFrame::kPlaybackTimerId);
  ASSERT_NE(frame().GetClipboardFormat(), 0u);
  // The registered number may differ between sessions, so the format is recognised by its name.
  EXPECT_EQ(plat::ui::clipboard_format_name(frame().GetClipboardFormat()), "ValdrinClipboard");
}

// "CAP", "NUM" and "SCRL" stand whole in their panes, in the bar's own font.
TEST_F(MainFrameTest, TheStatusBarIndicatorsAreWideEnoughForTheirTexts) {
  start_app();
  VProgressStatusBar* status = frame().GetStatusBar();
  ASSERT_NE(status, nullptr);
  // The bar's handle leads to the control that draws it, which can tell how wide a part must be
  // for a given text.
  const auto* control =
      dynamic_cast<const plat::ctl::StatusBar*>(plat::ctl::Control::from_handle(status->handle()));
  ASSERT_NE(control, nullptr);
  // Starts at 1 because pane 0 is not an indicator. The width stored in the pane and the width the
  // control really gives the part are compared separately, as one could be right without the
  // other.
  for (int32_t i = 1; i < status->count(); ++i) {
    const auto& pane = status->pane(i);
    ASSERT_FALSE(pane.text.empty()) << i;
    EXPECT_GE(pane.width, control->part_width_for(pane.text)) << pane.text;
    EXPECT_GE(control->part_rect(i).width(), control->part_width_for(pane.text)) << pane.text;
  }
}

TEST_F(MainFrameTest, ThePlaybackTimerTicksTheActiveReportEveryTwentyMilliseconds) {
  start_app();
  // Sixty is a multiple of 20, so the report opened next starts counting on a tick boundary and
  // the figures below come out exact.
  time().advance(60);  // no report: the timer runs and ticks nothing
  CountingDoc report;
  VPanedWndFrame* child = open_frame(report);
  child->SetDocument(&report);
  ASSERT_EQ(GetActiveFrameResource().GetActiveDocument(), &report);
  EXPECT_EQ(report.ticks, 0);
  // 60 ms hold three periods, giving 3 ticks. A further 19 ms fall one short of the next period,
  // and the last millisecond completes it, giving 4.
  time().advance(60);
  EXPECT_EQ(report.ticks, 3);
  time().advance(19);
  EXPECT_EQ(report.ticks, 3);
  time().advance(1);
  EXPECT_EQ(report.ticks, 4);

  // Closing the last report leaves no active document, and the timer ticks no clock.
  frame().destroy_child(child);
  // The 100 ms that follow would be five more ticks if the frame still held on to the closed
  // report.
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), nullptr);
  time().advance(100);
  EXPECT_EQ(report.ticks, 4);
}

TEST_F(MainFrameTest, DestructionKillsTheTimerAndStoresTheBarLayout) {
  start_app();
  // Counted while the program runs, so that a drop of exactly one after stop_app shows the
  // playback timer was killed and no other timer was left over or lost.
  const size_t timers = plat::ui::timer_count();
  // Hidden before stop_app because the layout is stored while the frame is destroyed. The data
  // bar, left alone, shows in the second run that just the changed bar comes back hidden.
  frame().show_control_bar(frame().GetTimeBar(), false);
  stop_app();
  EXPECT_EQ(plat::ui::timer_count(), timers - 1);

  start_app();
  EXPECT_FALSE(frame().GetTimeBar()->is_visible());
  EXPECT_TRUE(frame().GetDataBar()->is_visible());
}

// Two authoring programs of one person: the bar layout the other program stored while this one
// ran stays for every bar this program left as it started with it; a bar changed here is stored
// as it is here.
TEST_F(MainFrameTest, BarsTheOtherProgramChangedMeanwhileStayWhenThisOneEnds) {
  start_app();
  ASSERT_TRUE(frame().GetTimeBar()->is_visible());
  ASSERT_TRUE(frame().GetDataBar()->is_visible());
  // The other program, started with the same layout, hid the time bar and ended.
  plat::store::AppProfile& profile = *app_->profile();
  // The section name comes from the frame, so the records written here land where the frame itself
  // looks for its layout.
  const std::string base = frame().GetBarStateSection();
  int32_t n = 0;
  // Imitates a complete stored layout, one numbered section for each bar in the frame's own order:
  // base-Bar0, base-Bar1 and so on. Identity, side and order are copied from the live bars, so the
  // time bar's Visible value is the one difference.
  for (plat::fw::ControlBar* bar : frame().control_bars()) {
    const std::string record = base + "-Bar" + std::to_string(n++);
    profile.write_int(record, "BarID", static_cast<int32_t>(bar->bar_id()));
    profile.write_int(record, "Visible", bar == frame().GetTimeBar() ? 0 : 1);
    profile.write_int(record, "DockBarID", static_cast<int32_t>(bar->side()));
    profile.write_int(record, "DockIndex", bar->dock_order());
  }
  // Written after the loop, when n has become the number of bars recorded.
  profile.write_int(base + "-Summary", "Bars", n);
  // Here the data bar is hidden.
  frame().show_control_bar(frame().GetDataBar(), false);
  // Storing here has to merge. The time bar is as this run found it, so the stored 0 stays; the
  // data bar was changed in this run, so its hidden state is written over the stored 1.
  stop_app();

  start_app();
  EXPECT_FALSE(frame().GetTimeBar()->is_visible()) << "hidden in the other program";
  EXPECT_FALSE(frame().GetDataBar()->is_visible()) << "hidden here";
  EXPECT_TRUE(frame().GetToolBar()->is_visible());
}

TEST_F(MainFrameTest, ScriptButtonsComeFromTheScriptImages) {
  // The strip's width sets the number of buttons: 320 pixels at 32 for each picture make ten.
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 320, 32);
  start_app();
  ASSERT_EQ(frame().GetScriptCount(), 10);
  plat::fw::ToolBar& toolbar = *frame().GetToolBar();
  for (int32_t i = 0; i < 10; ++i) {
    // Script commands are numbered from 36950 in button order, so button 3 is command 36953.
    const int32_t index = toolbar.command_to_index(36950 + static_cast<uint32_t>(i));
    ASSERT_GE(index, 0) << i;
    // The marked state stands for a button that has no script yet.
    EXPECT_NE(toolbar.button(index).state & plat::fw::tbs::kMarked, 0u);
    // Indices count from 0 and the default titles from 1: button 0 is "Unassigned Script 1". The
    // same title serves as the command's message text.
    EXPECT_EQ(frame().GetScriptTitle(i), "Unassigned Script " + std::to_string(i + 1));
    EXPECT_EQ(frame().message_string(36950 + static_cast<uint32_t>(i)), frame().GetScriptTitle(i));
  }
  // A negative index means the toolbar has no such command; 36960 would be the eleventh button.
  EXPECT_LT(toolbar.command_to_index(36960), 0);
  // Later bare file names resolve in the program folder.
  EXPECT_EQ(current_folder(), program_folder());
}

// Pixels of a button's picture that differ from the button's face: none for a button drawn
// without a picture.
int32_t PicturePixels(const plat::gfx::Bitmap& surface, const plat::Rect& button) {
  // The face colour is sampled at half height, two pixels in from the left edge. That is outside
  // the counted area, which starts at three, so a picture filling the area does not pass for the
  // face.
  const plat::Color face = surface.pixel(button.left + 2, button.top + button.height() / 2);
  int32_t count = 0;
  // The three-pixel margin keeps the button's edges out of the count. A button of 24 by 22 pixels
  // is counted over 18 by 16.
  for (int32_t y = button.top + 3; y < button.bottom - 3; ++y) {
    for (int32_t x = button.left + 3; x < button.right - 3; ++x) {
      if (surface.pixel(x, y) != face) ++count;
    }
  }
  return count;
}

TEST_F(MainFrameTest, TheToolbarAndFormatBarDrawThePicturesOfTheirButtons) {
  // The script pictures the program folder ships.
  const std::string shipped =
      plat::testkit::test_data_path("../resources/data/ValdrinScriptImages.bmp");
  // Has to be in the start folder before start_app, which builds the script buttons from it.
  std::filesystem::copy_file(shipped, start_folder() + "/ValdrinScriptImages.bmp");
  start_app();
  ASSERT_GT(frame().GetScriptCount(), 0);
  for (plat::fw::ToolBar* bar : {frame().GetToolBar(), frame().GetFormatBar()}) {
    ASSERT_NE(bar, nullptr);
    // Forces any pending painting now, so the surface holds the drawn buttons.
    plat::ui::update_window(bar->handle());
    std::shared_ptr<plat::gfx::Bitmap> surface = plat::ui::window_surface(bar->handle());
    ASSERT_TRUE(surface);
    int32_t buttons = 0;
    for (int32_t i = 0; i < bar->count(); ++i) {
      const plat::fw::ToolBar::Button button = bar->button(i);
      // Separators and entries without a command have no picture to look for and would fail the
      // pixel check.
      if (button.id == 0 || (button.style & plat::fw::tbb::kSeparator)) continue;
      ++buttons;
      // Asking for more than 8 differing pixels keeps a few stray ones from counting as a picture.
      EXPECT_GT(PicturePixels(*surface, bar->item_rect(i)), 8) << "button " << button.id;
    }
    // Guards against the loop skipping nearly everything and passing: the toolbar must show at
    // least 8 buttons besides the script buttons, the format bar at least 10.
    EXPECT_GE(buttons, bar == frame().GetToolBar() ? 8 + frame().GetScriptCount() : 10);
  }
}

TEST_F(MainFrameTest, WithoutScriptImagesTheFolderStaysButTheScriptsFileIsStillWritten) {
  // A valid file with button 0 assigned, so that its loss at exit can be seen.
  write_scripts_file([](VObjectStreamer& s) {
    s.WriteByte(1).WriteBool(1).WriteUInt(0).WriteString("Walk");
    FakeLink link;
    link.target = "walk";
    s.WriteObject(link);
    s.WriteBool(0);
  });
  start_app();
  EXPECT_EQ(frame().GetScriptCount(), 0);
  EXPECT_EQ(current_folder(), start_folder());
  stop_app();
  // The move to the program folder, which happens at start when there are images, happens here by
  // the time the program has ended.
  EXPECT_EQ(current_folder(), program_folder());

  // What an earlier run assigned is gone: the head, the version and the end mark alone.
  std::ifstream file(program_folder() + "/ValdrinScripts.vsc", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Eight bytes are a head of six, the version byte and the end mark.
  ASSERT_EQ(bytes.size(), 8u);
  // The head opens with a 16-bit number, low byte first: 127 + 254 * 256 = 65151.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8, 65151);
  // The literal is split because "\x01F" would be read as one hexadecimal escape. The length 2 is
  // given so that exactly these two bytes are compared.
  EXPECT_EQ(bytes.substr(6), std::string("\x01"
                                         "F",
                                         2));
}

TEST_F(MainFrameTest, ScriptsFileAssignsButtonsAndSkipsIndicesWithoutAButton) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 320, 32);
  // Index 12 has no button among the ten and stands before 9 on purpose: its title and link must
  // be read past for "Run" to be found.
  write_scripts({{2, "Walk"}, {12, "Beyond"}, {9, "Run"}});
  start_app();
  ASSERT_EQ(frame().GetScriptCount(), 10);
  EXPECT_EQ(frame().GetScriptTitle(2), "Walk");
  EXPECT_EQ(frame().GetScriptTitle(9), "Run");
  ASSERT_NE(frame().GetScriptLink(9), nullptr);
  EXPECT_EQ(static_cast<FakeLink*>(frame().GetScriptLink(9))->target, "Run");
  EXPECT_EQ(frame().GetScriptLink(3), nullptr);
  plat::fw::ToolBar& toolbar = *frame().GetToolBar();
  // 36952 is button 2, which got a script and so lost its mark; 36953 is button 3, still
  // unassigned.
  EXPECT_EQ(toolbar.button(toolbar.command_to_index(36952)).state & plat::fw::tbs::kMarked, 0u);
  EXPECT_NE(toolbar.button(toolbar.command_to_index(36953)).state & plat::fw::tbs::kMarked, 0u);

  // Written back at exit and read again by the next run, started from the same folder.
  stop_app();
  // The first run left the current folder at the program folder. Without going back, the next
  // start would not find the images and would make no script buttons.
  std::filesystem::current_path(start_folder());
  start_app();
  EXPECT_EQ(frame().GetScriptTitle(2), "Walk");
  EXPECT_EQ(frame().GetScriptTitle(3), "Unassigned Script 4");
  ASSERT_NE(frame().GetScriptLink(9), nullptr);
}

TEST_F(MainFrameTest, ABadScriptsRecordWarnsAndClearsEveryLink) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  write_scripts_file([](VObjectStreamer& s) {
    FakeLink link;
    s.WriteByte(1).WriteBool(1).WriteUInt(0).WriteString("Walk");
    s.WriteObject(link);
    // Stands where the mark for another record or the end is expected, after button 0 has been
    // read completely.
    s.WriteChar('X');  // neither 'T' nor 'F'
  });
  // The expectation is set before start_app because the scripts are read, and the warning shown,
  // during the start.
  prompts()
      .expect_message_box()
      .with_text("Streaming error - unknown format!")
      .with_icon(plat::prompt::kIconWarning);
  start_app();
  // The link had been read without error before the bad mark; it is dropped all the same, so no
  // partly read set of links stays in use.
  EXPECT_EQ(frame().GetScriptLink(0), nullptr);
  EXPECT_EQ(frame().GetScriptTitle(0), "Walk");  // titles already read stay
}

TEST_F(MainFrameTest, AScriptsRecordOfAnotherVersionIsRefused) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  // Apart from its version the record is well formed and empty, so the version alone can cause the
  // refusal.
  write_scripts_file([](VObjectStreamer& s) { s.WriteByte(2).WriteBool(0); });
  prompts().expect_message_box().with_text("Unknown version number 2 found!");
  start_app();
  EXPECT_EQ(frame().GetScriptLink(0), nullptr);
}

TEST_F(MainFrameTest, AButtonWithoutALinkIsArmedAndDisarmed) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 96, 32);
  start_app();
  // Running a button that has no link arms it instead. At most one is armed: running 2 moves the
  // arming from 1 to 2, running 2 again takes it away, and -1 then means none.
  frame().RunScript(1);
  EXPECT_TRUE(frame().IsScriptArmed(1));
  frame().RunScript(2);
  EXPECT_EQ(frame().GetArmedScript(), 2);
  frame().RunScript(2);
  EXPECT_EQ(frame().GetArmedScript(), -1);
}

TEST_F(MainFrameTest, TheTimeBarBlockOfTheLayoutFileHasVersionOne) {
  start_app();
  std::stringstream image;
  {
    VObjectStreamerIOStream writer(image, nullptr, nullptr, 0, std::string());
    frame().WriteTimeBarState(writer);
    writer.WriteByte(7);
    writer.Flush();
  }
  std::string bytes = image.str();
  // The stream's head takes bytes 0 to 5, so the block's version is byte 6. Changing just this
  // byte gives a block that differs from a good one in its version alone.
  EXPECT_EQ(bytes[6], '\x01');
  bytes[6] = '\x02';
  std::istringstream bad(bytes);
  VObjectStreamerIOStream reader(bad, nullptr, nullptr, std::string());
  try {
    frame().ReadTimeBarState(reader);
    // Reached only if the read returns normally, which would mean the version went unchecked.
    FAIL() << "a version 2 block was read";
  } catch (const VStreamError& error) {
    EXPECT_EQ(error.GetText(), "Unknown version number 2 found!");
  }
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(MainFrameTest, BarCommandsShowAndHideTheirBarsAndCheckWhileVisible) {
  start_app();
  struct Case {
    uint32_t command;
    plat::fw::ControlBar* bar;
  };
  // Pairs each command with the bar it governs, so one loop can put all five through the same
  // steps.
  const Case cases[] = {{VMainFrame::kCmdToggleDataBar, frame().GetDataBar()},
                        {VMainFrame::kCmdToggleTimeBar, frame().GetTimeBar()},
                        {VMainFrame::kCmdToggleFormatBar, frame().GetFormatBar()},
                        {VMainFrame::kCmdViewToolBar, frame().GetToolBar()},
                        {VMainFrame::kCmdViewStatusBar, frame().GetStatusBar()}};
  // Each round runs the command twice, which proves both directions and leaves the bar visible.
  // The check mark is queried after hiding to show that it follows the bar's actual state.
  for (const Case& c : cases) {
    ASSERT_TRUE(c.bar->is_visible()) << c.command;
    EXPECT_EQ(frame().query_state(c.command).check(), 1) << c.command;
    EXPECT_TRUE(frame().execute_command(c.command));
    EXPECT_FALSE(c.bar->is_visible()) << c.command;
    EXPECT_EQ(frame().query_state(c.command).check(), 0) << c.command;
    EXPECT_TRUE(frame().execute_command(c.command));
    EXPECT_TRUE(c.bar->is_visible()) << c.command;
  }
}

TEST_F(MainFrameTest, ToggleAllTwiceRestoresTheBarsAndShowsOneHiddenBefore) {
  start_app();
  // The frame needs a menu of its own here; otherwise HasMenuBar could not show that the menu is
  // taken away and put back.
  plat::ui::set_menu(frame().handle(), std::make_unique<plat::menu::Menu>());
  // Hidden beforehand to show that the second toggle does not return to the earlier visibility but
  // shows the five bars alike.
  frame().show_control_bar(frame().GetFormatBar(), false);
  const plat::Rect before = plat::ui::window_rect(frame().handle());

  frame().OnToggleAll();
  EXPECT_TRUE(frame().IsFullScreen());
  EXPECT_FALSE(frame().HasMenuBar());
  EXPECT_EQ(plat::ui::window_style(frame().handle()) & plat::ui::ws::kCaption, 0u);
  const plat::Rect desktop = plat::ui::desktop_rect();
  // The window reaches 3 pixels past the desktop on each side: a desktop of 0, 0, 1024, 768 gives
  // -3, -3, 1027, 771.
  EXPECT_EQ(plat::ui::window_rect(frame().handle()),
            plat::Rect(desktop.left - 3, desktop.top - 3, desktop.right + 3, desktop.bottom + 3));
  plat::fw::ControlBar* bars[] = {frame().GetDataBar(), frame().GetTimeBar(), frame().GetToolBar(),
                                  frame().GetStatusBar(), frame().GetFormatBar()};
  for (plat::fw::ControlBar* bar : bars) EXPECT_FALSE(bar->is_visible()) << bar->bar_id();

  frame().OnToggleAll();
  EXPECT_FALSE(frame().IsFullScreen());
  EXPECT_TRUE(frame().HasMenuBar());
  EXPECT_NE(plat::ui::window_style(frame().handle()) & plat::ui::ws::kCaption, 0u);
  // Size and position must come back exactly, so the rectangle was taken before the first toggle.
  EXPECT_EQ(plat::ui::window_rect(frame().handle()), before);
  for (plat::fw::ControlBar* bar : bars) EXPECT_TRUE(bar->is_visible()) << bar->bar_id();
}

TEST_F(MainFrameTest, FullScreenMaximisesTheActiveReportAndRestoresItAfter) {
  start_app();
  CountingDoc report;
  VPanedWndFrame* child = open_frame(report);
  plat::ui::pump_pending();
  // Puts the report in the restored state first, so that the maximising seen below comes from the
  // toggle and there is something to return to.
  frame().maximize_child(child, false);
  ASSERT_FALSE(child->is_maximized());
  frame().OnToggleTitleBar();
  EXPECT_TRUE(child->is_maximized());
  EXPECT_EQ(plat::ui::window_style(child->handle()) & plat::ui::ws::kCaption, 0u);
  frame().OnToggleTitleBar();
  EXPECT_FALSE(child->is_maximized());
  EXPECT_NE(plat::ui::window_style(child->handle()) & plat::ui::ws::kCaption, 0u);
  // The report is a local object and is gone before TearDown runs, so its frame has to be closed
  // here.
  frame().destroy_child(child);
}

TEST_F(MainFrameTest, DeletingAScriptAsksAndUnassignsTheButton) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  start_app();
  frame().SetScriptLink(1, "Walk", std::make_unique<FakeLink>());
  // No message box is expected at this point, so a question about the unassigned button would come
  // unannounced.
  frame().DeleteScript(0);  // no link: nothing is asked

  // Answering no must leave the link as it is; the second round answers yes on the same button.
  prompts().expect_message_box(resources::ids::kShellDeleteScript).answer(plat::prompt::kAnswerNo);
  frame().DeleteScript(1);
  EXPECT_NE(frame().GetScriptLink(1), nullptr);

  prompts()
      .expect_message_box(resources::ids::kShellDeleteScript)
      .with_buttons(plat::prompt::kYesNo)
      .answer(plat::prompt::kAnswerYes);
  frame().DeleteScript(1);
  EXPECT_EQ(frame().GetScriptLink(1), nullptr);
  // Deleting brings back the default title, numbered from 1, and the mark of an unassigned button.
  EXPECT_EQ(frame().GetScriptTitle(1), "Unassigned Script 2");
  plat::fw::ToolBar& toolbar = *frame().GetToolBar();
  EXPECT_NE(toolbar.button(toolbar.command_to_index(36951)).state & plat::fw::tbs::kMarked, 0u);
}

TEST_F(MainFrameTest, OnlyNavigationKeysAreDispatchedAtOnce) {
  // The accepted codes are not one range: 33, 34 and 37 to 40 pass while 35 and 36 between them do
  // not, so a plain test for 33 to 40 would fail here.
  const std::pair<uint32_t, bool> keys[] = {{13, true},  {32, true},  {33, true},  {34, true},
                                            {37, true},  {38, true},  {39, true},  {40, true},
                                            {35, false}, {36, false}, {65, false}, {9, false}};
  for (const auto& [key, dispatched] : keys) {
    plat::ui::Message m;
    m.message = plat::ui::msg::kKeyDown;
    m.wparam = key;
    EXPECT_EQ(DispatchNavigationKey(m), dispatched) << key;
  }
  // Same code as the first accepted key, but as a release: the message kind decides before the key
  // does.
  plat::ui::Message up;
  up.message = plat::ui::msg::kKeyUp;
  up.wparam = 13;
  EXPECT_FALSE(DispatchNavigationKey(up));
  // Empties the queue of whatever the dispatched keys left in it.
  plat::ui::pump_pending();
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(MainFrameTest, CopiedDataObjectsAccumulateInOneFolderUntilTheClipboardIsEmptied) {
  start_app();
  VRef<VDataSingleValue> speed = MakeRef<VDataSingleValue>();
  speed->SetName("Speed");
  VRef<VDataSingleValue> cadence = MakeRef<VDataSingleValue>();
  cadence->SetName("Cadence");
  EXPECT_FALSE(frame().HasCopiedNodes());

  // The second copy adds to what the first put there instead of replacing it, and the order of
  // copying is the order in the pasted folder.
  frame().CopyDataToClipboard(speed.get());
  frame().CopyDataToClipboard(cadence.get());
  ASSERT_TRUE(frame().HasCopiedNodes());
  EXPECT_TRUE(frame().CanPasteNodes());
  VRef<VTreeNode> pasted = frame().PasteNodes();
  ASSERT_EQ(pasted->GetDataCount(), 2);
  EXPECT_EQ(pasted->GetData(0)->GetName(false), "Speed");
  EXPECT_EQ(pasted->GetData(1)->GetName(false), "Cadence");
  // Pasting leaves the copies in place.
  EXPECT_EQ(frame().PasteNodes()->GetDataCount(), 2);

  frame().ClearNodeClipboard();
  EXPECT_FALSE(frame().HasCopiedNodes());
  EXPECT_FALSE(frame().CanPasteNodes());
  // Pasting with nothing copied still gives a folder, an empty one, so the result can be used
  // without a null check.
  EXPECT_EQ(frame().PasteNodes()->GetDataCount(), 0);
}

TEST_F(MainFrameTest, ACopiedFolderIsPastedAsAChildWithItsContents) {
  start_app();
  VRef<VTreeNode> trial = MakeRef<VTreeNode>();
  trial->SetName("Walk 1");
  VRef<VDataSingleValue> speed = MakeRef<VDataSingleValue>();
  speed->SetName("Speed");
  trial->AddData(speed.get());
  frame().CopyDataToClipboard(trial.get());
  VRef<VTreeNode> pasted = frame().PasteNodes();
  // A folder arrives as a child of the pasted folder, whereas a single data object arrives among
  // its data. Its own contents come along one level further down.
  ASSERT_EQ(pasted->GetChildCount(), 1);
  EXPECT_EQ(pasted->GetChild(0)->GetName(false), "Walk 1");
  EXPECT_EQ(pasted->GetChild(0)->GetDataCount(), 1);
  // The original stays where it was.
  EXPECT_EQ(trial->GetDataCount(), 1);
}

TEST_F(MainFrameTest, ABusyClipboardIsReportedAndNothingIsCopied) {
  start_app();
  VRef<VTreeNode> node = MakeRef<VTreeNode>();
  // The status bar's window holds the clipboard open, so the frame's attempt to open it must fail.
  ASSERT_TRUE(plat::ui::open_clipboard(frame().GetStatusBar()->handle()));
  prompts()
      .expect_message_box(resources::ids::kShellClipboardBusy)
      .with_text("Could not open clipboard!");
  frame().CopyNodeToClipboard(node);
  EXPECT_FALSE(frame().HasCopiedNodes());
  // The clipboard is shared between tests; left open, it would make later copies fail too.
  plat::ui::close_clipboard();
}

TEST_F(MainFrameTest, AnotherWindowTakingTheClipboardEndsThePaste) {
  start_app();
  frame().CopyNodeToClipboard(MakeRef<VTreeNode>());
  ASSERT_TRUE(frame().CanPasteNodes());
  const plat::Handle other = frame().GetStatusBar()->handle();
  ASSERT_TRUE(plat::ui::open_clipboard(other));
  // Emptying makes the window that opened the clipboard its owner and discards the frame's format,
  // and the text set next does not bring that back.
  plat::ui::empty_clipboard();
  plat::ui::set_clipboard_text("text");
  plat::ui::close_clipboard();
  EXPECT_FALSE(frame().CanPasteNodes());
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(MainFrameTest, AnInterruptedScriptsWriteLeavesThePreviousFileWhole) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  write_scripts_file([](VObjectStreamer& s) {
    FakeLink link;
    link.target = "walk";
    s.WriteByte(1).WriteBool(1).WriteUInt(1).WriteString("Walk");
    s.WriteObject(link);
    s.WriteBool(0);
  });
  const std::string path = program_folder() + "/ValdrinScripts.vsc";
  const auto read_all = [&] {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  // Taken before the program starts, so it is the file exactly as the test wrote it.
  const std::string before = read_all();
  start_app();
  // Changes the scripts, so a write that went through would leave other bytes than before.
  frame().SetScriptLink(0, "Run", std::make_unique<FakeLink>());
  {
    // Only the write at exit may be interrupted, so the seam lives just around stop_app. Checking
    // that it fired shows a write was really begun; otherwise an unchanged file could simply mean
    // that nothing was written.
    plat::store::InterruptedWriteSeam seam(10);
    stop_app();
    EXPECT_TRUE(seam.fired());
  }
  EXPECT_EQ(read_all(), before);
  for (const auto& entry : std::filesystem::directory_iterator(program_folder())) {
    if (entry.path().filename() != "ValdrinScripts.vsc") {
      std::filesystem::remove(entry.path());  // the partial temporary an interruption leaves
    }
  }
}

// Two authoring programs of one person: the other program, started with the same scripts file,
// ends first and writes the buttons it assigned and deleted; this one, ending later, keeps them and
// writes its own buttons' changes over them.
TEST_F(MainFrameTest, ScriptsTheOtherProgramWroteMeanwhileStayWhenThisOneEnds) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 320, 32);
  write_scripts({{2, "Walk"}, {4, "Stairs"}, {6, "Sit"}});
  // Reads buttons 2, 4 and 6 as the common starting point against which both programs' changes are
  // judged.
  start_app();
  ASSERT_EQ(frame().GetScriptTitle(4), "Stairs");

  // The other program assigned button 5, deleted button 4 and gave button 6 another script.
  write_scripts({{2, "Walk"}, {5, "Jog"}, {6, "Stand"}});
  // Here button 7 is assigned, button 2 deleted and button 6 given a script of its own.
  auto run = std::make_unique<FakeLink>();
  run->target = "Run";
  frame().SetScriptLink(7, "Run", std::move(run));
  auto rise = std::make_unique<FakeLink>();
  rise->target = "Rise";
  frame().SetScriptLink(6, "Rise", std::move(rise));
  prompts().expect_message_box(resources::ids::kShellDeleteScript).answer(plat::prompt::kAnswerYes);
  frame().DeleteScript(2);
  // The write at exit compares three states. Button 4 is unchanged here, so its absence from the
  // file stands; button 5 is taken from the file; button 6 was "Sit", is "Stand" in the file and
  // "Rise" here, and the change made here wins.
  stop_app();

  std::filesystem::current_path(start_folder());
  start_app();
  // Gives a text for a missing link too, so one comparison covers both cases and a failure prints
  // what was found.
  const auto target = [&](int32_t index) {
    auto* link = static_cast<FakeLink*>(frame().GetScriptLink(index));
    return link != nullptr ? link->target : std::string("<none>");
  };
  EXPECT_EQ(target(2), "<none>") << "deleted here";
  EXPECT_EQ(target(4), "<none>") << "deleted in the other program";
  EXPECT_EQ(target(5), "Jog") << "assigned in the other program";
  EXPECT_EQ(frame().GetScriptTitle(5), "Jog");
  EXPECT_EQ(target(6), "Rise") << "changed in both: this program ended last";
  EXPECT_EQ(target(7), "Run");
  EXPECT_EQ(frame().GetScriptTitle(4), "Unassigned Script 5");
}

TEST_F(MainFrameTest, FormatBarCarriesTheFontAndSizeBoxesOnItsPlaceholders) {
  start_app();
  VFormatBar* boxes = frame().GetFormatBoxes();
  ASSERT_NE(boxes, nullptr);
  plat::fw::ToolBar& bar = *frame().GetFormatBar();
  // The index of an exact match is 0 or more; a negative one means the face is not listed.
  EXPECT_GE(boxes->FontBox().FindStringExact("Times New Roman"), 0);
  EXPECT_GE(boxes->FontBox().FindStringExact("Arial"), 0);
  // Each box sits on its placeholder, which is as wide as the box.
  EXPECT_EQ(bar.button(0).id, VFormatBar::kFontBoxId);
  EXPECT_EQ(bar.button(2).id, VFormatBar::kSizeBoxId);
  // Taken relative to the parent window, so it can be compared with the bar's item rectangles.
  const plat::Rect font = plat::ui::window_rect_in_parent(boxes->FontBox().handle());
  EXPECT_EQ(font.left, bar.item_rect(0).left);
  EXPECT_EQ(font.width(), bar.item_rect(0).width());
  const plat::Rect size = plat::ui::window_rect_in_parent(boxes->SizeBox().handle());
  EXPECT_EQ(size.left, bar.item_rect(2).left);

  // No rich text answers: the idle update greys both boxes out.
  frame().on_idle_update();
  EXPECT_FALSE(plat::ui::is_window_enabled(boxes->FontBox().handle()));
  EXPECT_FALSE(plat::ui::is_window_enabled(boxes->SizeBox().handle()));

  // A size typed and left is checked through the bar's notice to the frame.
  prompts().expect_message_box(resources::ids::kShellInvalidNumber);
  boxes->SizeBox().set_text("abc");
  // Sends the notice a combo box gives on losing the focus: the box's id and the notice code
  // packed into one parameter, its handle in the other. It goes to the bar, as from a child, and
  // must reach the frame from there.
  plat::ui::send_message(bar.handle(), plat::ui::msg::kCommand,
                         plat::ui::make_wparam(VFormatBar::kSizeBoxId, plat::ctl::cbn::kKillFocus),
                         static_cast<plat::ui::LParam>(boxes->SizeBox().handle()));
  // Dropping the size list down lists the standard sizes of the face shown.
  boxes->FontBox().set_text("Arial");
  plat::ui::send_message(bar.handle(), plat::ui::msg::kCommand,
                         plat::ui::make_wparam(VFormatBar::kSizeBoxId, plat::ctl::cbn::kDropDown),
                         static_cast<plat::ui::LParam>(boxes->SizeBox().handle()));
  // The count is read after the drop-down notice, which fills the list for the face set just
  // before it.
  EXPECT_EQ(boxes->SizeBox().GetCount(), 16);
}

}  // namespace
}  // namespace shell::test
