// The viewer's start step: its template, frame and document; report discovery beside the
// program with and without the Open Report dialog; the command line; the application data
// record; the About window; the headless run through the message loop.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/Registry.h"
#include "platform/testkit/WaitingProgram.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "scene3d/S3dSingleton.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgSplashScreen.h"
#include "shell/VMainFrame.h"
#include "viewer/VViewerReportDoc.h"
#include "viewer/tests/ViewerTest.h"

namespace viewer::test {
namespace {

namespace fs = std::filesystem;
using ViewerStartupTest = ViewerTest;

TEST_F(ViewerStartupTest, StartsWithTheViewersTemplateFrameAndNoAuthoringServices) {
  VValdrinViewerApp& app = start_viewer();
  EXPECT_EQ(app.GetTemplateResourceId(), 130u);
  ASSERT_NE(app.GetMainFrame(), nullptr);
  EXPECT_TRUE(app.GetMainFrame()->IsViewerFrame());
  EXPECT_NE(plat::ui::window_menu(app.GetMainFrame()->handle()), nullptr);
  EXPECT_EQ(app.GetFileManager(), nullptr);
  EXPECT_EQ(app.GetEventManager(), nullptr);
  EXPECT_EQ(app.GetAuthorService(), nullptr);
  plat::fw::CommandState connect(VValdrinApp::kCmdRealTimeConnect);
  app.OnUpdateRealTimeConnect(connect);
  EXPECT_FALSE(connect.enabled());
  EXPECT_TRUE(open_reports().empty());
}

TEST_F(ViewerStartupTest, DiscoveryPrefersPackedReportsAndPairsNeedTheirDataFile) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {{"X.vd", "A.vrf", "A.dat"}, {"X"}},
      {{"B.vd", "a.vd"}, {"a", "B"}},  // the listing's order:
                                       // letter case ignored
      {{"A.vrf", "A.dat", "B.vrf"}, {"A"}},
      {{"B.dat", "notes.txt"}, {}},
      {{}, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string folder = home().path() + "/case" + std::to_string(index++);
    fs::create_directories(folder);
    for (const std::string& file : c.files) write_file(folder + "/" + file, "x");
    EXPECT_EQ(FindReportTitles(folder), c.titles) << folder;
  }
  // A folder named like a report file is no report.
  const std::string folder = home().path() + "/folders";
  fs::create_directories(folder + "/F.vd");
  EXPECT_TRUE(FindReportTitles(folder).empty());
}

TEST_F(ViewerStartupTest, TheOnlyReportBesideTheProgramOpensWithoutAsking) {
  write_packed(program_folder(), "X");
  write_pair(program_folder(), "Y");  // ignored while a packed report is there
  start_viewer();
  const std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportName(), "X");
  EXPECT_TRUE(reports[0]->IsPacked());
  EXPECT_EQ(first_trial(*reports[0]), "Packed");
}

TEST_F(ViewerStartupTest, AReportWhoseFileNameDiffersInLetterCaseOpens) {
  write_packed(program_folder(), "Upper");
  std::filesystem::rename(program_folder() + "/Upper.vd", program_folder() + "/Upper.VD");
  start_viewer();
  const std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportName(), "Upper");
  EXPECT_TRUE(reports[0]->IsPacked());
}

TEST_F(ViewerStartupTest, APairWithoutItsDataFileIsNoCandidate) {
  write_pair(program_folder(), "A");
  write_file(program_folder() + "/B.vrf", "x");
  start_viewer();
  const std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportName(), "A");
  EXPECT_FALSE(reports[0]->IsPacked());
  EXPECT_EQ(first_trial(*reports[0]), "Trial");
}

TEST_F(ViewerStartupTest, SeveralReportsAreOfferedAndTheChosenOneOpens) {
  write_packed(program_folder(), "Walk");
  write_packed(program_folder(), "Run");
  prompts().expect_dialog(183).with_caption("Open Report").drive([](plat::dlg::DialogDriver& d) {
    ASSERT_EQ(d.item_count(1109), 2);
    EXPECT_EQ(d.selection(1109), -1);
    EXPECT_FALSE(d.is_enabled(plat::dlg::kIdOk));
    EXPECT_TRUE(d.select(1109, 1));
    EXPECT_TRUE(d.is_enabled(plat::dlg::kIdOk));
    EXPECT_EQ(d.get("1109"), "Walk");
    d.click(plat::dlg::kIdOk);
  });
  start_viewer();
  const std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportName(), "Walk");
}

TEST_F(ViewerStartupTest, NoReportOrACancelledChoiceLeavesTheEmptyFrameWithoutAMessage) {
  start_viewer();  // the strict provider fails the test on any message
  EXPECT_TRUE(open_reports().empty());
  EXPECT_TRUE(app_->GetMainFrame()->has_window());
  stop_viewer();

  write_packed(program_folder(), "A");
  write_packed(program_folder(), "B");
  prompts().expect_dialog(183).answer(plat::dlg::kIdCancel);
  start_viewer();
  EXPECT_TRUE(open_reports().empty());
}

TEST_F(ViewerStartupTest, TheCommandLineNamesTheReportAndDiscoveryDoesNotRun) {
  write_packed(program_folder(), "Beside");
  const std::string r1 = home().path() + "/E/R1";
  write_pair(r1, "R1");

  start_viewer(r1 + "/R1.vrf");
  std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportFolder(), r1);
  EXPECT_EQ(reports[0]->GetReportName(), "R1");
  stop_viewer();

  // A report's data file stands for its report.
  start_viewer(r1 + "/R1.dat");
  reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportFolder(), r1);
  stop_viewer();

  // A path that names no report is said, and nothing opens.
  const std::string lone = home().path() + "/E/Lone";
  std::filesystem::create_directories(lone);
  write_file(lone + "/Lone.dat", "data");
  prompts()
      .expect_message_box(resources::ids::kShellNotAReport)
      .with_text(lone + "/Lone.dat")
      .answer(plat::prompt::kAnswerOk);
  start_viewer(lone + "/Lone.dat");
  EXPECT_TRUE(open_reports().empty());
  stop_viewer();

  // A folder path goes on unchanged.
  start_viewer(r1);
  reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportFolder(), r1);
}

// The main frame makes the program folder current while it starts; a relative path on the
// command line still means the folder the person started the viewer in.
TEST_F(ViewerStartupTest, ARelativeCommandLinePathIsTakenFromTheStartFolder) {
  write_pair(start_folder() + "/Walk", "Walk");
  write_pair(program_folder() + "/Walk", "Other");
  for (const char* command_line : {"Walk/Walk.vrf", "./Walk", "Walk", "Walk\\Walk.vrf"}) {
    SCOPED_TRACE(command_line);
    std::filesystem::current_path(start_folder());
    start_viewer(command_line);
    const std::vector<VViewerReportDoc*> reports = open_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetReportFolder(), start_folder() + "/Walk");
    EXPECT_EQ(reports[0]->GetReportName(), "Walk");
    stop_viewer();
  }
}

// A dot in a folder's path ("lab.2024") does not keep the report from opening, whether the path
// is whole or taken from the start folder.
TEST_F(ViewerStartupTest, AReportFolderWithADotInItsPathOpens) {
  write_pair(start_folder() + "/lab.2024/Walk", "Walk");
  for (const std::string& command_line :
       {start_folder() + "/lab.2024/Walk", std::string("lab.2024/Walk")}) {
    SCOPED_TRACE(command_line);
    std::filesystem::current_path(start_folder());
    start_viewer(command_line);
    const std::vector<VViewerReportDoc*> reports = open_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetReportFolder(), start_folder() + "/lab.2024/Walk");
    stop_viewer();
  }
}

// Report names are typed freely in the authoring program's File > New and may end like a report
// file ("Run.vrf"); such a report opens from the command line, by its folder or one of its files,
// and beside the program, packed or as an uncompressed export's pair.
TEST_F(ViewerStartupTest, AReportNamedLikeAReportFileOpensFromTheCommandLineAndBesideTheProgram) {
  const std::string run = home().path() + "/E/Run.vrf";
  write_pair(run, "Run.vrf", "Running");
  for (const std::string& command_line : {run, run + "/Run.vrf.vrf", run + "/Run.vrf.dat"}) {
    SCOPED_TRACE(command_line);
    start_viewer(command_line);
    const std::vector<VViewerReportDoc*> reports = open_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetReportFolder(), run);
    EXPECT_EQ(reports[0]->GetReportName(), "Run.vrf");
    EXPECT_EQ(first_trial(*reports[0]), "Running");
    stop_viewer();
  }

  write_packed(program_folder(), "Walk.dat");
  start_viewer();
  std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportName(), "Walk.dat");
  EXPECT_TRUE(reports[0]->IsPacked());
  stop_viewer();

  fs::remove(program_folder() + "/Walk.dat.vd");
  write_pair(program_folder(), "Step.vd", "Stepping");
  start_viewer();
  reports = open_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetReportName(), "Step.vd");
  EXPECT_EQ(first_trial(*reports[0]), "Stepping");
}

TEST_F(ViewerStartupTest, AnApplicationRecordOfAnotherVersionFailsTheOpenWithItsNumber) {
  write_packed(program_folder(), "Bad", "Packed", 2);
  prompts()
      .expect_message_box()
      .with_text("Unknown version number 2 found!")
      .with_icon(plat::prompt::kIconWarning);
  start_viewer();
  EXPECT_TRUE(open_reports().empty());
  EXPECT_TRUE(GetOpenReportFolders().empty());
  EXPECT_TRUE(app_->GetMainFrame()->has_window());
}

TEST_F(ViewerStartupTest, AboutShowsTheViewersFormWithoutButtonsOrAttribution) {
  VValdrinViewerApp& app = start_viewer();
  EXPECT_TRUE(app.execute_command(VValdrinViewerApp::kCmdAbout));

  // The window itself, with a splash bitmap to show.
  const std::vector<uint8_t> bytes =
      plat::gfx::encode_bmp(*plat::gfx::Bitmap::create_filled({420, 280}, 0xFFFFFF));
  const plat::res::EmbeddedFile files[] = {{plat::res::ResourceType::kBitmap,
                                            VDlgSplashScreen::kSplashBitmap, "splash", bytes.data(),
                                            bytes.size()}};
  plat::res::ResourceModule module{"about test"};
  module.add_files(files);
  plat::res::ScopedResourceModule scoped(module);
  VDlgSplashScreen* about = ShowAboutWindow(true);
  ASSERT_NE(about, nullptr);
  const plat::Handle window = about->handle();
  EXPECT_EQ(plat::ui::child_by_id(window, VDlgSplashScreen::kParserAboutButton), plat::kNullHandle);
  EXPECT_EQ(plat::ui::child_by_id(window, VDlgSplashScreen::kTessarkAboutButton),
            plat::kNullHandle);
  EXPECT_TRUE(about->AttributionText().empty());
  EXPECT_EQ(OpenAboutWindowCount(), 1);
  // It closes when it loses the focus.
  about->send(plat::ui::msg::kKillFocus, static_cast<plat::ui::WParam>(app.main_frame()->handle()));
  EXPECT_FALSE(plat::ui::is_window(window));
  EXPECT_EQ(OpenAboutWindowCount(), 0);
}

TEST_F(ViewerStartupTest, TheHeadlessViewerOpensItsReportAndStopsThroughItsMessageLoop) {
  write_packed(program_folder(), "X");
  VValdrinViewerApp app;
  app.SetStartupTrace(&trace_);
  ASSERT_TRUE(app.init_instance());
  ASSERT_EQ(app.doc_templates().front()->documents().size(), 1u);
  plat::ui::post_message(app.main_frame()->handle(), plat::ui::msg::kClose, 0, 0);
  EXPECT_EQ(app.run(), 0);
  EXPECT_FALSE(app.main_frame()->has_window());
  EXPECT_EQ(trace_.back(), "framework exit");
  EXPECT_FALSE(S3dSingleton::Exists());
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

// The authoring program asks its start-up question (which database) with its start's settings
// batch open. A viewer closed meanwhile ends at once with its settings written, and the authoring
// program's settings join them once the question is answered.
TEST_F(ViewerStartupTest, TheViewerEndsWhileTheAuthoringProgramAsksItsStartUpQuestion) {
  using plat::store::Hive;
  using plat::store::Registry;
  using plat::store::RegValue;
  const std::string key = "Software\\Local AppWizard-Generated Applications\\Korvath\\Settings";
  const std::string folder = Registry::default_folder();
  plat::testkit::WaitingProgram author(
      [&](const std::function<bool()>& question) {
        Registry store(folder);
        Registry::Batch settings(store);
        const bool ok =
            store.set_value(Hive::CurrentUser, key, "Database", RegValue::string("GaitData"));
        question();
        return settings.commit() && ok;
      },
      std::chrono::seconds(10));
  ASSERT_TRUE(author.waiting());
  write_packed(program_folder(), "X");
  VValdrinViewerApp app;
  ASSERT_TRUE(app.init_instance());
  plat::ui::post_message(app.main_frame()->handle(), plat::ui::msg::kClose, 0, 0);
  EXPECT_EQ(app.run(), 0);
  EXPECT_TRUE(author.running()) << "the viewer waited for the question's answer";
  // The bars' places the viewer keeps at its end are on the disk; the author's are not yet.
  const std::string bars =
      "Software\\Local AppWizard-Generated Applications\\ValdrinViewer\\"
      "VALDRIN_VIEWER_BAR_STATE-Summary";
  EXPECT_TRUE(Registry(folder).get_value(Hive::CurrentUser, bars, "Bars"));
  EXPECT_FALSE(Registry(folder).get_value(Hive::CurrentUser, key, "Database"));
  EXPECT_EQ(author.answer(), 0);
  Registry after(folder);
  EXPECT_TRUE(after.get_value(Hive::CurrentUser, bars, "Bars"));
  EXPECT_EQ(after.get_value(Hive::CurrentUser, key, "Database"), RegValue::string("GaitData"));
}

}  // namespace
}  // namespace viewer::test
