// The application object: its loop with idle processing, File Open through the prompter, the
// recent-file list of four and several frames on one document.

#include <array>
#include <fstream>

#include "platform/fw/ToolBar.h"
#include "platform/fw/tests/FwTest.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Requests.h"
#include "platform/res/AcceleratorTable.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::fw::test {
namespace {

// Drives the application object through its entry points and checks return codes, documents,
// prompts, recent files and window titles. Most tests begin with start_app(), then use the
// application through app_ and its frame through main(); the two on the loop's and the start's
// outcome build their own application. A prompt's answer is queued before the command that raises
// it, because the command runs to its end inside the call. The recent-file tests share state
// through the profile: set_registry_key selects it and load_std_profile_settings reads it, so a
// second object with the same key sees the first one's list.
class FwApplicationTest : public FwTest {
 protected:
  std::string make_file(const std::string& name) {
    std::string path = home().path() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out.
    std::ofstream(path) << "x";
    return path;
  }
};

TEST_F(FwApplicationTest, RunRefreshesTheBarsAtIdleCountZeroAndEndsWithTheQuitCode) {
  struct LoopApp : TestApp {
    std::vector<int32_t> counts;
    int exits = 0;
    bool on_idle(int32_t count) override {
      counts.push_back(count);
      bool more = TestApp::on_idle(count);
      // Once the base class has no more idle work the loop would wait for a message; the quit
      // posted here is what ends run().
      if (!more) ui::post_quit_message(3);
      return more;
    }
    int32_t exit_instance() override {
      ++exits;
      return TestApp::exit_instance();
    }
  };
  LoopApp app;
  auto frame = std::make_unique<TestMainFrame>();
  ASSERT_TRUE(frame->load_frame("Korvath", ui::ws::kOverlappedWindow, {0, 0, 400, 300}, 0));
  // The application owns the frame after the next line, so a plain pointer is kept for creating
  // the toolbar.
  TestMainFrame* main_frame = frame.get();
  app.set_main_frame(std::move(frame));
  ToolBar toolbar;
  ASSERT_TRUE(toolbar.create(*main_frame));
  const std::array<uint32_t, 1> buttons{kCmdDisabled};
  toolbar.set_buttons(buttons);
  // The button starts enabled, so finding it disabled after run() proves that the idle pass did
  // it.
  ASSERT_NE(toolbar.button(0).state & tbs::kEnabled, 0u);

  EXPECT_EQ(app.run(), 3);
  EXPECT_EQ(app.exits, 1);
  ASSERT_GE(app.counts.size(), 2u);
  // Count 0 returned true and asked for another pass; count 1 returned false and posted the quit.
  EXPECT_EQ(app.counts[0], 0);
  EXPECT_EQ(app.counts[1], 1);
  EXPECT_EQ(toolbar.button(0).state & tbs::kEnabled, 0u);
  // The playback timer's ticks and mouse moves never restart idle work.
  ui::Message tick;
  tick.message = ui::msg::kTimer;
  EXPECT_FALSE(app.is_idle_message(tick));
  ui::Message key;
  key.message = ui::msg::kKeyDown;
  EXPECT_TRUE(app.is_idle_message(key));
  // Ends the frame while the toolbar still exists. Locals go in reverse order, so the toolbar
  // would otherwise be destroyed before the application and its frame.
  app.take_main_frame();
}

TEST_F(FwApplicationTest, FileOpenAsksForAnExistingFileAndOpensIt) {
  start_app();
  std::string path = make_file("walk.vrf");
  prompts().expect_file_open().with_flags(prompt::kFileMustExist).pick_file(path);
  menu_command(main().handle(), cmd::kFileOpen);
  ASSERT_EQ(reports().documents().size(), 1u);
  EXPECT_EQ(reports().documents().front()->path_name(), path);

  prompts().expect_file_open();  // declined
  menu_command(main().handle(), cmd::kFileOpen);
  EXPECT_EQ(reports().documents().size(), 1u);

  menu_command(main().handle(), cmd::kFileNew);
  EXPECT_EQ(reports().documents().size(), 2u);
  // Opening walk.vrf used up no number, so the first unnamed document is number 1.
  EXPECT_EQ(main().active_document()->title(), "Untitled1");
}

TEST_F(FwApplicationTest, RecentFilesKeepTheLatestFourAndOpenFromTheMenu) {
  start_app();
  app_->set_registry_key("Motion Lab");
  app_->load_std_profile_settings();
  std::vector<std::string> paths;
  for (const char* name : {"a.vrf", "b.vrf", "c.vrf", "d.vrf", "e.vrf"}) {
    paths.push_back(make_file(name));
    ASSERT_NE(app_->open_document_file(paths.back()), nullptr);
  }
  // Five files for four places: the newest comes first and a.vrf, the oldest, drops off.
  EXPECT_EQ(app_->recent_files(),
            (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));
  app_->close_all_documents();

  // The list is in the profile, so a new application reads it back.
  app_.reset();
  start_app();
  app_->set_registry_key("Motion Lab");
  app_->load_std_profile_settings();
  ASSERT_EQ(app_->recent_files().size(), 4u);
  // Entry n has the command kFileMruFirst + n, so four entries enable offsets 0 to 3 and offset 4
  // has nothing to open.
  EXPECT_EQ(app_->query_state(cmd::kFileMruFirst + 3).enabled(), true);
  EXPECT_EQ(app_->query_state(cmd::kFileMruFirst + 4).enabled(), false);

  // The list reads e, d, c, b, so offset 2 is c.vrf. Opening it moves it to the front and adds no
  // second entry: c, e, d, b.
  menu_command(main().handle(), cmd::kFileMruFirst + 2);
  ASSERT_EQ(reports().documents().size(), 1u);
  EXPECT_EQ(reports().documents().front()->path_name(), paths[2]);
  EXPECT_EQ(app_->recent_files().front(), paths[2]);

  // An entry whose document cannot be opened leaves the list.
  DocTemplate* failing = app_->add_doc_template(std::make_unique<DocTemplate>(
      0, FailingDocument::kClass, MdiChild::kClass, TestView::kClass));
  failing->set_file_type("Bad (*.bad)", "bad");
  std::string bad = make_file("gone.bad");
  // Put on the list directly, because opening it cannot succeed. It pushes b.vrf off, leaving
  // gone.bad, c, e, d; the failed open then removes gone.bad, hence the size of 3 below.
  app_->add_to_recent_file_list(bad);
  ASSERT_EQ(app_->recent_files().front(), bad);
  menu_command(main().handle(), cmd::kFileMruFirst);
  EXPECT_EQ(app_->recent_files().size(), 3u);
  EXPECT_NE(app_->recent_files().front(), bad);
}

// The File menu shows the recent files in place of its "Recent File" item, numbered and named
// by their paths (a long one shortened to the file's name and the folders that fit, an '&'
// doubled); with none, the item itself, greyed.
TEST_F(FwApplicationTest, TheFileMenuNamesTheRecentFiles) {
  start_app();
  app_->set_registry_key("Motion Lab");
  app_->load_std_profile_settings();
  menu::Menu file;
  file.append(menu::kString, cmd::kFileOpen, "&Open...");
  file.append(menu::kSeparator);
  file.append(menu::kString, cmd::kFileMruFirst, "Recent File");
  file.append(menu::kSeparator);
  file.append(menu::kString, cmd::kAppExit, "E&xit");
  // Reads the menu afresh at each call. A separator has no text and shows up as an empty string in
  // the expected lists.
  const auto texts = [&file] {
    std::vector<std::string> shown;
    for (int i = 0; i < file.count(); ++i) {
      const bool grey =
          (file.state(static_cast<uint32_t>(i), menu::kByPosition) & menu::kGrayed) != 0;
      shown.push_back(file.item_at(i)->text + (grey ? " (grey)" : ""));
    }
    return shown;
  };
  main().update_menu(file);
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Open...", "", "Recent File (grey)", "", "E&xit"}));

  // These paths only go on the list and are never opened. The shortened form of this one has 30
  // characters before its '&' is doubled; keeping "/Patients" too would make it 39.
  app_->add_to_recent_file_list("/data/Gait Lab/Patients/Ann/Walks & Runs/Walk.vrf");
  app_->add_to_recent_file_list("/tmp/Run.vrf");
  main().update_menu(file);
  EXPECT_EQ(texts(), (std::vector<std::string>{"&Open...", "", "&1 /tmp/Run.vrf",
                                               "&2 /.../Ann/Walks && Runs/Walk.vrf", "", "E&xit"}));
  // The single placeholder at position 2 has become two items, so the second file is at position 3
  // and the items after it have moved down by one.
  ASSERT_EQ(file.item_id(3), cmd::kFileMruFirst + 1);
}

// Two programs of one name keep one list: a file the other program opened stays on it when this
// one opens another, and when a program that started before this one opened a file ends after.
TEST_F(FwApplicationTest, RecentFilesOfTwoProgramsOfOneNameAreOneList) {
  start_app();
  app_->set_registry_key("Motion Lab");
  app_->load_std_profile_settings();
  const std::string walk = make_file("walk.vrf");
  const std::string run = make_file("run.vrf");
  const std::string jog = make_file("jog.vrf");
  {
    // app_ loaded its list before this object added walk.vrf, so the pair expected below requires
    // app_ to take in the profile's present content when it adds run.vrf.
    TestApp other;
    other.set_registry_key("Motion Lab");
    other.load_std_profile_settings();
    other.add_to_recent_file_list(walk);
    other.exit_instance();
  }
  ASSERT_NE(app_->open_document_file(run), nullptr);
  EXPECT_EQ(app_->recent_files(), (std::vector<std::string>{run, walk}));

  {
    // Loads run and walk, then falls behind when app_ adds jog. Its exit must not write the older
    // pair over the newer list.
    TestApp started_earlier;
    started_earlier.set_registry_key("Motion Lab");
    started_earlier.load_std_profile_settings();
    app_->add_to_recent_file_list(jog);
    started_earlier.exit_instance();
  }
  TestApp next;
  next.set_registry_key("Motion Lab");
  next.load_std_profile_settings();
  EXPECT_EQ(next.recent_files(), (std::vector<std::string>{jog, run, walk}));
}

TEST_F(FwApplicationTest, ASecondFrameOnOneDocumentNumbersBothAndOnlyTheLastAsksToSave) {
  start_app();
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  MdiChild* second = reports().create_new_frame(doc);
  ASSERT_NE(second, nullptr);
  // Creating the frame does not give its views their initial update; that is this separate step.
  second->initial_update_frame(doc, true);
  MdiChild* first = main().children()[0].get();
  // A single frame shows the bare title, so the second frame's arrival has to rename the first as
  // well.
  EXPECT_EQ(ui::window_text(first->handle()), "walk.vrf:1");
  EXPECT_EQ(ui::window_text(second->handle()), "walk.vrf:2");
  EXPECT_EQ(doc->views().size(), 2u);

  doc->set_modified();
  ui::send_message(second->handle(), ui::msg::kClose, 0, 0);  // no question: another frame stays
  EXPECT_EQ(main().children().size(), 1u);
  EXPECT_EQ(doc->views().size(), 1u);
  // The last frame takes the document with it, so the question comes now. Answering No lets the
  // close go on without saving; neither first nor doc may be used afterwards.
  prompts().expect_message_box(kIdAskToSave).answer(prompt::kAnswerNo);
  ui::send_message(first->handle(), ui::msg::kClose, 0, 0);
  EXPECT_TRUE(main().children().empty());
}

}  // namespace
}  // namespace plat::fw::test

namespace plat::fw::test {
namespace {

struct LifeApp : TestApp {
  bool start_ok = true;
  std::vector<std::string> steps;
  bool init_instance() override {
    steps.push_back("init");
    // Posted only for a good start, so that the loop ends at once. A refused start never enters
    // the loop and needs no quit message.
    if (start_ok) ui::post_quit_message(0);
    return start_ok;
  }
  int32_t exit_instance() override {
    steps.push_back("exit");
    return 7;
  }
};

TEST_F(FwApplicationTest, ExecuteStartsRunsAndEnds) {
  LifeApp app;
  // The result is the 7 from exit_instance, not the 0 posted as quit code. After a refused start
  // exit_instance still runs, but its 7 gives way to -1.
  EXPECT_EQ(app.execute(), 7);
  EXPECT_EQ(app.steps, (std::vector<std::string>{"init", "exit"}));
  LifeApp failing;
  failing.start_ok = false;
  EXPECT_EQ(failing.execute(), -1);
  EXPECT_EQ(failing.steps, (std::vector<std::string>{"init", "exit"}));
}

}  // namespace
}  // namespace plat::fw::test

namespace plat::fw::test {
namespace {

constexpr res::AcceleratorEntry kKeys[] = {
    {res::kAccelVirtualKey, 0x76, static_cast<uint16_t>(kCmdAppOnly)},   // F7
    {res::kAccelVirtualKey, 0x77, static_cast<uint16_t>(kCmdDisabled)},  // F8
};

TEST_F(FwApplicationTest, AcceleratorsOfTheMainFrameBecomeCommandsUnlessDisabled) {
  res::ResourceModule module("fw-keys");
  const std::array<res::AcceleratorResource, 1> tables{res::AcceleratorResource{128, kKeys}};
  module.add_accelerators(tables);
  // Resources are looked up in the module while this object lives, so it must come before the
  // table is loaded.
  res::ScopedResourceModule scope(module);
  start_app();
  EXPECT_FALSE(main().load_accel_table(999));
  ASSERT_TRUE(main().load_accel_table(128));
  Document* doc = app_->open_document_file(home().path() + "/walk.vrf");
  ASSERT_NE(doc, nullptr);

  ui::Message key;
  // The key is addressed to the view and not to the main frame, yet the frame's table must still
  // apply.
  key.window = doc->views().front()->handle();  // the focus is in a view
  key.message = ui::msg::kKeyDown;
  key.wparam = 0x76;
  EXPECT_TRUE(app_->pre_translate_message(key));
  EXPECT_EQ(app_->app_commands, 1);
  key.wparam = 0x77;
  EXPECT_TRUE(app_->pre_translate_message(key));  // consumed, but the command is disabled
  EXPECT_EQ(main().disabled_commands, 0);
  // No entry has this key; false leaves the message to normal dispatch.
  key.wparam = 0x41;
  EXPECT_FALSE(app_->pre_translate_message(key));
}

}  // namespace
}  // namespace plat::fw::test
