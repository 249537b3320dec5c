// The authoring application's start-up and shutdown: the order of the steps, what a failed main
// frame leaves, the singletons, the title, the command line, the common-controls check, the idle
// test, and the headless run that starts and stops through the message loop.

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/VImportServices.h"
#include "fileio/VInterfaceList.h"
#include "platform/ctl/CommonControls.h"
#include "platform/dlg/Dialog.h"
#include "platform/fw/DocTemplate.h"
#include "platform/prompt/Requests.h"
#include "platform/res/LibraryVersions.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowIcon.h"
#include "prefstore/VPreferences.h"
#include "realtime/IEvent.h"
#include "realtime/VEventHandler.h"
#include "realtime/VEventManager.h"
#include "realtime/VRTManagerCGStream.h"
#include "resources/strings/ShellStrings.h"
#include "scene3d/S3dSingleton.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/tests/ShellTest.h"
#include "views/VProgressStatusBar.h"

namespace shell::test {
namespace {

using StartupTest = ShellTest;

TEST_F(StartupTest, StartsAndStopsInTheDocumentedOrder) {
  start_app();
  const std::vector<std::string> started{"file manager",
                                         "splash",
                                         "services",
                                         "registry",
                                         "images",
                                         "version",
                                         "template",
                                         "main frame",
                                         "title",
                                         "show",
                                         "scene holder",
                                         "unit manager",
                                         "data-class registry",
                                         "type registry",
                                         "importer list",
                                         "real-time address",
                                         "common controls",
                                         "command line",
                                         "sockets",
                                         "splash closed",
                                         "event manager",
                                         "hardware address",
                                         "real-time manager"};
  EXPECT_EQ(trace_, started);

  trace_.clear();
  stop_app();
  const std::vector<std::string> stopped{"real-time manager released",
                                         "analogue link released",
                                         "event manager released",
                                         "file manager released",
                                         "singletons released",
                                         "meshes",
                                         "images released",
                                         "framework exit"};
  EXPECT_EQ(trace_, stopped);
}

TEST_F(StartupTest, EngineAddressDialogKeepsAChangedAddress) {
  start_app();
  prompts()
      .expect_dialog(resources::ids::kDialogRealTimeAddress)
      .set_field("1026", "10.0.0.7")
      .answer(1);
  ASSERT_TRUE(app_->execute_command(VValdrinAuthorApp::kCmdRealTimeAddress));
  EXPECT_EQ(app_->GetRealTimeAddress(), "10.0.0.7");
  EXPECT_EQ(VPreferences::Instance().real_time_ip_address, "10.0.0.7");

  // Cancel keeps the address.
  prompts()
      .expect_dialog(resources::ids::kDialogRealTimeAddress)
      .set_field("1026", "10.9.9.9")
      .answer(2);
  ASSERT_TRUE(app_->execute_command(VValdrinAuthorApp::kCmdRealTimeAddress));
  EXPECT_EQ(app_->GetRealTimeAddress(), "10.0.0.7");
}

// References to the 3-D scene holder that an earlier test of this process left behind (a report
// with a workspace pane closed in the viewer keeps some): let go, so that these tests see only
// what their own start and exit make and release.
void ReleaseLeftoverScene() {
  while (S3dSingleton::Exists()) S3dSingleton::Release();
}

TEST_F(StartupTest, StartUpBuildsTheSingletonsAndExitReleasesThem) {
  ReleaseLeftoverScene();
  VValdrinAuthorApp& app = start_app();
  EXPECT_TRUE(app.IsXMLPlatformInitialised());
  EXPECT_EQ(app.GetBuildNumber(), 65151);
  EXPECT_EQ(app.GetProductName(), "Korvath");
  EXPECT_TRUE(S3dSingleton::Exists());
  EXPECT_EQ(S3dSingleton::GetReferenceCount(), 1);
  EXPECT_TRUE(VInterfaceList::Exists());
  // The subject model's and the live data's classes are known to the registry.
  EXPECT_TRUE(VDataClassRegistry::Instance().IsBuilt("VDataMarker"));
  EXPECT_TRUE(VDataClassRegistry::Instance().IsBuilt("VDataRealTimeMarker"));
  ASSERT_NE(app.GetFileManager(), nullptr);
  ASSERT_NE(app.GetEventManager(), nullptr);
  ASSERT_NE(app.GetRealTimeManager(), nullptr);
  EXPECT_FALSE(app.GetRealTimeManager()->IsConnected());
  EXPECT_EQ(app.GetAuthorService(), nullptr);
  ASSERT_EQ(app.doc_templates().size(), 1u);
  EXPECT_EQ(app.doc_templates().front()->menu_id(), 129u);
  EXPECT_TRUE(plat::ui::is_zoomed(app.main_frame()->handle()));

  stop_app();
  EXPECT_FALSE(S3dSingleton::Exists());
  EXPECT_FALSE(VInterfaceList::Exists());
}

// A program whose main frame cannot be made.
class NoFrameApp : public VValdrinAuthorApp {
 protected:
  std::unique_ptr<VMainFrame> CreateMainFrame() override { return nullptr; }
};

TEST_F(StartupTest, AFailedMainFrameEndsTheStartButStillMakesTheEventManager) {
  ReleaseLeftoverScene();
  NoFrameApp app;
  app.SetStartupTrace(&trace_);
  EXPECT_FALSE(app.init_instance());
  EXPECT_EQ(app.main_frame(), nullptr);
  EXPECT_NE(app.GetEventManager(), nullptr);
  EXPECT_NE(app.GetRealTimeManager(), nullptr);
  // The shared step stopped at the frame: no singletons were made.
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "scene holder"), 0);
  EXPECT_FALSE(S3dSingleton::Exists());
  app.exit_instance();
  EXPECT_EQ(app.GetEventManager(), nullptr);
}

TEST_F(StartupTest, TitleComesFromTheFirstLineOfTheTitleFile) {
  std::ofstream(program_folder() + "/ValdrinAppName.txt") << "Gait Lab\r\nsecond line\n";
  // The title file is read by bare name after the frame entered the program folder, which it
  // does when it makes script buttons.
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  VValdrinAuthorApp& app = start_app();
  EXPECT_EQ(app.GetTitle(), "Gait Lab");
  EXPECT_EQ(app.main_frame()->text(), "Gait Lab");
}

TEST_F(StartupTest, AnEmptyFirstLineTitlesTheWindowWithItsTextAndTheVersion) {
  std::ofstream(program_folder() + "/ValdrinAppName.txt") << "\nGait Lab\n";
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  VValdrinAuthorApp& app = start_app();
  EXPECT_EQ(app.GetTitle(), "Korvath 1.0.0");
}

TEST_F(StartupTest, MissingProgramFilesLeaveNullImagesAndADefaultTitle) {
  VValdrinAuthorApp& app = start_app();
  EXPECT_EQ(app.GetLogo(), nullptr);
  EXPECT_EQ(app.GetScriptImages(), nullptr);
  EXPECT_EQ(app.GetTitle(), "Korvath 1.0.0");
  // Without an icon file the program's own icon is the frame's, small and big.
  ASSERT_TRUE(app.GetIcon().is_valid());
  EXPECT_EQ(app.GetIcon().size(), (plat::Size{32, 32}));
  EXPECT_EQ(plat::ui::window_icon(app.main_frame()->handle(), true), &app.GetIcon());
  EXPECT_EQ(plat::ui::window_icon(app.main_frame()->handle(), false), &app.GetIcon());
}

TEST_F(StartupTest, ImagesLoadByBareNameFromTheStartFolder) {
  write_bitmap(start_folder() + "/ValdrinLogo.bmp", 40, 20);
  write_bitmap(program_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  VValdrinAuthorApp& app = start_app();
  ASSERT_NE(app.GetLogo(), nullptr);
  EXPECT_EQ(app.GetLogo()->width(), 40);
  // Only the start folder counts: the program folder's copy is not found.
  EXPECT_EQ(app.GetScriptImages(), nullptr);
}

TEST_F(StartupTest, ReportPathOfTheCommandLine) {
  struct Case {
    const char* command_line;
    const char* report;
  };
  const Case cases[] = {
      {R"(C:\Reports\Gait1)", R"(C:\Reports\Gait1)"},
      {R"(C:\Reports\Gait1\Gait1.vrf)", R"(C:\Reports\Gait1)"},
      {R"(C:\Data\trial.c3d)", ""},
      {R"(C:\Reports\Gait.old)", ""},
      {"/data/reports/Gait1/Gait1.vrf", "/data/reports/Gait1"},
      {"/data/reports/Gait1", "/data/reports/Gait1"},
      {"/data/trial.c3d", ""},
      {"Gait1.vrf", "Gait1.vrf"},  // no separator: kept as it stands
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportPathFromCommandLine(c.command_line), c.report) << c.command_line;
  }
  // A dot in an existing folder's path keeps it: the folder is what opens.
  const std::string dotted = home().path() + "/lab.2024/Gait1";
  std::filesystem::create_directories(dotted);
  EXPECT_EQ(ReportPathFromCommandLine(dotted), dotted);
  EXPECT_EQ(ReportPathFromCommandLine(dotted + "/Gait1.vrf"), dotted);
  EXPECT_EQ(ReportPathFromCommandLine(home().path() + "/lab.2024/Gone"), "");
  // A report folder whose name ends like a layout file is the folder all the same.
  const std::string named = home().path() + "/lab.2024/Run.vrf";
  std::filesystem::create_directories(named);
  EXPECT_EQ(ReportPathFromCommandLine(named), named);
  EXPECT_EQ(ReportPathFromCommandLine(named + "/Run.vrf.vrf"), named);
  // A report's data file stands for its report, where the report's layout lies beside it.
  for (const char* name : {"Gait1.vrf", "Gait1.dat", "Loose.dat"})
    std::ofstream(dotted + "/" + name) << "bytes";
  EXPECT_EQ(ReportPathFromCommandLine(dotted + "/Gait1.dat"), dotted);
  EXPECT_EQ(ReportPathFromCommandLine(dotted + "/Loose.dat"), "");
}

TEST_F(StartupTest, AReportFolderWithADotInItsPathOpensAtStartUp) {
  const std::string report = home().path() + "/lab.2024/Gait1";
  std::filesystem::create_directories(report);
  write_report(report);
  app_ = std::make_unique<VValdrinAuthorApp>();
  app_->SetCommandLine(report);
  ASSERT_TRUE(app_->init_instance());
  const auto& documents = app_->doc_templates().front()->documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents.front()->path_name(), report);
}

// A file that is no report, given on the command line or dropped on the main window, is named
// as not opened, and nothing opens.
TEST_F(StartupTest, AFileThatIsNoReportIsNamedAsNotOpened) {
  const std::string trial = home().path() + "/data/walk.c3d";
  std::filesystem::create_directories(home().path() + "/data");
  std::ofstream(trial) << "C3D";
  const std::string loose = home().path() + "/walk2.c3d";
  std::ofstream(loose) << "C3D";
  for (const std::string& given : {trial, loose}) {
    SCOPED_TRACE(given);
    app_ = std::make_unique<VValdrinAuthorApp>();
    app_->SetCommandLine(given);
    prompts().expect_message_box(resources::ids::kShellNotAReport).with_text(given);
    ASSERT_TRUE(app_->init_instance());
    EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
    ASSERT_TRUE(prompts().verify());
    stop_app();
  }

  VValdrinAuthorApp& app = start_app();
  const plat::Handle main = app.main_frame()->handle();
  plat::ui::drag_accept_files(main, true);
  prompts().expect_message_box(resources::ids::kShellNotAReport).with_text(trial);
  ASSERT_TRUE(plat::ui::deliver_file_drop(plat::ui::client_to_screen(main, {20, 20}), {trial}));
  plat::ui::pump_pending();
  EXPECT_TRUE(app.doc_templates().front()->documents().empty());
  ASSERT_TRUE(prompts().verify());
}

TEST_F(StartupTest, AReportFolderOnTheCommandLineOpensAtStartUp) {
  const std::string report = home().path() + "/Gait1";
  std::filesystem::create_directories(report);
  write_report(report);
  app_ = std::make_unique<VValdrinAuthorApp>();
  app_->SetCommandLine(report + "/Gait1.vrf");
  ASSERT_TRUE(app_->init_instance());
  const auto& documents = app_->doc_templates().front()->documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents.front()->path_name(), report);
  // The frame made active once its posted focus arrives.
  plat::ui::pump_pending();
  ASSERT_NE(GetActiveFrameResource().GetActiveDocument(), nullptr);
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), documents.front().get());
}

// A report named on the command line relative to the folder the program was started in opens,
// although the program has made another folder current by the time it opens its report: the
// folder, and the report file in it.
TEST_F(StartupTest, AReportGivenRelativeToTheStartFolderOpens) {
  const std::string report = start_folder() + "/reports/Gait1";
  std::filesystem::create_directories(report);
  write_report(report);
  for (const std::string given : {"reports/Gait1", "reports/Gait1/Gait1.vrf", "./reports/Gait1/"}) {
    SCOPED_TRACE(given);
    app_ = std::make_unique<VValdrinAuthorApp>();
    app_->SetCommandLine(given);
    // The start-up makes other folders current (the program's, a database chosen first).
    std::filesystem::current_path(program_folder());
    ASSERT_TRUE(app_->init_instance());
    const auto& documents = app_->doc_templates().front()->documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front()->path_name(), report);
    stop_app();
    std::filesystem::current_path(start_folder());
  }
}

TEST_F(StartupTest, CommonControlsVersionCheck) {
  EXPECT_TRUE(IsCommonControlsVersionTooOld("4.71.1712.3", 4.72));
  EXPECT_FALSE(IsCommonControlsVersionTooOld("5.82.2900.2180", 4.72));
  EXPECT_FALSE(IsCommonControlsVersionTooOld("4.72", 4.72));
}

// The common controls' version is read from their library's version block, as the About box
// reads the program's: the platform's own controls start without a word, an older library is
// warned about and start-up goes on.
TEST_F(StartupTest, OldCommonControlsWarnAndStartUpGoesOn) {
  const plat::res::VersionInfo kept = *plat::res::library_version(plat::ctl::kCommonControlsFile);
  {
    VValdrinAuthorApp app;
    EXPECT_TRUE(app.init_instance());
    app.main_frame()->destroy();
    app.exit_instance();
  }
  plat::res::VersionInfo old = kept;
  old.strings = {{"FileVersion", "4.71.1712.3"}};
  plat::res::set_library_version(plat::ctl::kCommonControlsFile, old);
  prompts()
      .expect_message_box(resources::ids::kShellCommonControlsTooOld)
      .with_text("Your version 4.71.1712.3 of Comctl32.dll is too old.\nMinimum version 4.72")
      .with_icon(plat::prompt::kIconWarning);
  VValdrinAuthorApp app;
  EXPECT_TRUE(app.init_instance());
  plat::res::set_library_version(plat::ctl::kCommonControlsFile, kept);
  app.main_frame()->destroy();
  app.exit_instance();
}

TEST_F(StartupTest, TimerAndMouseMovesNeverStartIdleProcessing) {
  VValdrinAuthorApp app;
  const std::pair<uint32_t, bool> cases[] = {
      {plat::ui::msg::kTimer, false},       {plat::ui::msg::kMouseMove, false},
      {plat::ui::msg::kNcMouseMove, false}, {plat::ui::msg::kKeyDown, true},
      {plat::ui::msg::kLButtonDown, true},
  };
  for (const auto& [message, idle] : cases) {
    plat::ui::Message m;
    m.message = message;
    EXPECT_EQ(app.is_idle_message(m), idle) << message;
  }
}

TEST_F(StartupTest, TheHeadlessProgramStartsAndStopsThroughItsMessageLoop) {
  ReleaseLeftoverScene();
  VValdrinAuthorApp app;
  app.SetStartupTrace(&trace_);
  ASSERT_TRUE(app.init_instance());
  plat::ui::post_message(app.main_frame()->handle(), plat::ui::msg::kClose, 0, 0);
  EXPECT_EQ(app.run(), 0);
  EXPECT_FALSE(app.main_frame()->has_window());
  EXPECT_EQ(trace_.back(), "framework exit");
  EXPECT_FALSE(S3dSingleton::Exists());
}

TEST_F(StartupTest, EventsPostedByAWorkerAreHandledOnTheInterfaceThread) {
  VValdrinAuthorApp& app = start_app();
  struct Ping : IEvent {
    std::unique_ptr<IEvent> Clone() const override { return CloneEvent(*this); }
  };
  struct Recorder : VEventHandler {
    std::vector<std::thread::id> threads;
    void HandleEvent(IEvent&) override { threads.push_back(std::this_thread::get_id()); }
  };
  Recorder recorder;
  app.GetEventManager()->Register(&recorder, Ping());
  std::thread worker([&] {
    app.GetEventManager()->Post(std::make_unique<Ping>());
    app.GetEventManager()->Post(std::make_unique<Ping>());
    // A worker cannot hand events over: they stay queued for the interface thread.
    EXPECT_FALSE(app.GetEventManager()->OnPostedEvent(2));
  });
  worker.join();
  EXPECT_TRUE(recorder.threads.empty());
  plat::ui::pump_pending();  // message 0xBFF2 reaches the main frame
  ASSERT_EQ(recorder.threads.size(), 2u);
  EXPECT_EQ(recorder.threads[0], std::this_thread::get_id());
  EXPECT_EQ(app.GetEventManager()->GetPostedCount(), 0u);
  app.GetEventManager()->Unregister(&recorder);
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(StartupTest, FileOpenOpensTheChosenReportFolder) {
  const std::string report = home().path() + "/Reports/Gait2";
  std::filesystem::create_directories(report);
  write_report(report);
  VValdrinAuthorApp& app = start_app();
  // The program's own folder dialog.
  expect_folder_dialog(report, "Open Report", false);
  EXPECT_TRUE(app.execute_command(plat::fw::cmd::kFileOpen));
  ASSERT_EQ(app.doc_templates().front()->documents().size(), 1u);
  EXPECT_EQ(app.doc_templates().front()->documents().front()->path_name(), report);

  // Cancelled: nothing more opens.
  prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdCancel);
  app.execute_command(plat::fw::cmd::kFileOpen);
  EXPECT_EQ(app.doc_templates().front()->documents().size(), 1u);
}

TEST_F(StartupTest, ImportersShowTheirProgressOnTheMainFrameWhileTheProgramRuns) {
  VImportServices& defaults = VImportServices::Get();
  VValdrinAuthorApp& app = start_app();
  ASSERT_NE(app.GetMainFrame(), nullptr);
  VProgressStatusBar* bar = app.GetMainFrame()->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  VImportServices::Get().BeginProgress("Importing");
  EXPECT_TRUE(bar->IsProgressShown());
  VImportServices::Get().SetProgress(140);  // held to the bar's range
  EXPECT_EQ(bar->GetLastPosition(), 100);
  VImportServices::Get().EndProgress();
  EXPECT_FALSE(bar->IsProgressShown());
  VImportServices::Get().UpdateTextFields();  // no report open: nothing to refresh
  stop_app();
  EXPECT_EQ(&VImportServices::Get(), &defaults);
}

TEST_F(StartupTest, ImportFileAndSaveDataReachTheFileManagerFromTheMainFrame) {
  const std::string report = home().path() + "/Gait4";
  std::filesystem::create_directories(report);
  write_report(report);
  VValdrinAuthorApp& app = start_app();
  plat::fw::FrameWnd* frame = app.main_frame();
  ASSERT_NE(frame, nullptr);

  bool handled = false;
  EXPECT_FALSE(frame->query_state(VFileManager::kCommandImportFile, &handled).enabled())
      << "no report to import into";
  EXPECT_TRUE(handled);
  handled = false;
  EXPECT_FALSE(frame->query_state(VFileManager::kCommandSaveData, &handled).enabled())
      << "no folder chosen on the data bar";
  EXPECT_TRUE(handled);

  ASSERT_NE(app.open_document_file(report), nullptr);
  plat::ui::pump_pending();
  prompts().expect_file_open().with_caption("Import File").cancel();
  EXPECT_TRUE(frame->execute_command(VFileManager::kCommandImportFile));
}

TEST_F(StartupTest, SubjectModelCommandsReachTheFileManagerAndTheReportKeepsModelFiles) {
  const std::string report = home().path() + "/Gait5";
  std::filesystem::create_directories(report);
  write_report(report);
  VValdrinAuthorApp& app = start_app();
  plat::fw::FrameWnd* frame = app.main_frame();
  ASSERT_NE(frame, nullptr);
  for (uint32_t command :
       {VFileManager::kCommandLoadSubjectModel, VFileManager::kCommandSaveSubjectModel,
        VFileManager::kCommandSaveSubjectModelAs}) {
    bool handled = false;
    EXPECT_FALSE(frame->query_state(command, &handled).enabled()) << "no subject chosen";
    EXPECT_TRUE(handled) << command;
  }

  ASSERT_NE(app.open_document_file(report), nullptr);
  plat::ui::pump_pending();
  auto* document =
      dynamic_cast<VValdrinViewerDoc*>(app.doc_templates().front()->documents().front().get());
  ASSERT_NE(document, nullptr);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("walk.c3d", 1);
  document->GetRoot()->AddChild(trial.get(), true);
  std::string path = "unchanged";
  EXPECT_FALSE(VImportServices::Get().GetSubjectModelFile(*trial, 0, path));
  VImportServices::Get().SetSubjectModelFile(*trial, 3, "joe.qsk");
  EXPECT_TRUE(VImportServices::Get().GetSubjectModelFile(*trial, 1, path));
  EXPECT_EQ(path, "") << "the list grows with empty paths";
  EXPECT_TRUE(document->GetSubjectModelFile(trial.get(), 3, path));
  EXPECT_EQ(path, "joe.qsk");
  EXPECT_FALSE(document->GetSubjectModelFile(trial.get(), 4, path));

  // A trial that goes takes its files with it.
  VTreeNode* gone = trial.get();
  document->GetRoot()->RemoveChild(trial.get());
  trial = nullptr;
  EXPECT_FALSE(document->GetSubjectModelFile(gone, 3, path));
}

TEST_F(StartupTest, ClosingTheProgramAsksTheActiveReportFirst) {
  const std::string report = home().path() + "/Gait3";
  std::filesystem::create_directories(report);
  write_report(report);
  VValdrinAuthorApp& app = start_app();
  ASSERT_NE(app.open_document_file(report), nullptr);
  plat::ui::pump_pending();
  VValdrinViewerDoc* document = GetActiveFrameResource().GetActiveDocument();
  ASSERT_NE(document, nullptr);
  document->SetModified(1);  // the report's own flag, which closing asks about

  prompts().expect_message_box().with_text("Save changes to").answer(plat::prompt::kAnswerCancel);
  app.main_frame()->on_close();
  EXPECT_TRUE(app.main_frame()->has_window());
  EXPECT_TRUE(document->is_modified());

  prompts().expect_message_box().with_text("Save changes to").answer(plat::prompt::kAnswerNo);
  app.main_frame()->on_close();
  EXPECT_FALSE(app.main_frame()->has_window());
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), nullptr);
  // The close ends the program's loop: the quit is what the loop takes next.
  plat::ui::pump_pending();
  plat::ui::Message next;
  ASSERT_TRUE(plat::ui::peek_message(next));
  EXPECT_EQ(next.message, plat::ui::msg::kQuit);
}

}  // namespace
}  // namespace shell::test
