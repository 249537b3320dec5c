#pragma once
// The authoring application started in the test kit's temporary home, as the program's main
// starts it: a program folder made current, a reports folder, the view classes and hyperlink
// kinds installed, and the test's clock driving the windows' timers. Reports are opened and made
// through the application, so that a test drives its frames and panes (text, movie, HTML, graph,
// workspace) as a person does.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <thread>

#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/View.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VRTManagerCGStream.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/EndProgram.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "views/VViewStreamServices.h"

class ReportAppFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    saved_folder_ = std::filesystem::current_path();
    const std::string program = home().path() + "/program";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(ReportsFolder());
    std::filesystem::current_path(program);
    VPreferences::SetProgramFolder(program);
    view_scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
  }
  void TearDown() override {
    shell::testing::EndProgram(app_);
    // A test that ended the program (File > Exit, the main frame's close box) leaves the quit
    // message that the program's own loop would take; left in the queue, it would stop every
    // later test's pumping before the paint and timer messages.
    plat::ui::Message quit;
    plat::ui::peek_message(quit, plat::kNullHandle, plat::ui::msg::kQuit, plat::ui::msg::kQuit,
                           plat::ui::kPmRemove);
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    std::filesystem::current_path(saved_folder_);
    time_.reset();
    view_scope_.reset();
    Fixture::TearDown();
  }

  // Runs the program's loop until the condition holds, for at most the limit: its messages, then
  // its idle step, where the stream's descriptions and frames are taken up.
  template <typename Condition>
  bool PumpUntil(Condition condition,
                 std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      plat::ui::pump_pending();
      for (int32_t count = 0; app_->on_idle(count); ++count) {
      }
      plat::ui::pump_pending();
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The program ends and starts again in the same home.
  void RestartProgram() {
    shell::testing::EndProgram(app_);
    person_input_.reset();
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
  }
  // Real Time > Connect from the menu bar, to the capture system on this machine at `port`.
  bool ConnectThroughMenu(uint16_t port) {
    app_->SetRealTimeAddress("127.0.0.1");
    VRTManagerCGStream* live = app_->GetRealTimeManager();
    if (live == nullptr) return false;
    live->GetClient()->SetPort(port);
    return Choose(VValdrinAuthorApp::kCmdRealTimeConnect);
  }

  // The command chosen from the main frame's menu bar with the person's mouse, and what it
  // brings handled; false when no menu of the bar holds it (the test then fails).
  bool Choose(uint32_t command, std::source_location where = std::source_location::current()) {
    const bool chosen = shell::testing::ChooseFromMenuBar(
        Input(), prompts(), app_->GetMainFrame()->handle(), command, where);
    plat::ui::pump_pending();
    return chosen;
  }
  // Data > Import File... with the file chosen in its dialog (the walking sample unless another
  // is named): the trial the active report's data bar shows, or null.
  VTreeNode* ImportTrial(const std::string& name = "c3d/Eb015pi.c3d",
                         std::source_location where = std::source_location::current()) {
    return ImportTrialAt(plat::testkit::test_data_path(name), where);
  }
  // The same for the file at the path.
  VTreeNode* ImportTrialAt(const std::string& path,
                           std::source_location where = std::source_location::current()) {
    return shell::testing::ImportTrialThroughMenu(Input(), prompts(),
                                                  app_->GetMainFrame()->handle(), path, where);
  }

  // Data > Import File... with the file at the path chosen in its dialog; false when the menu
  // bar holds no such command.
  bool ImportFile(const std::string& path,
                  std::source_location where = std::source_location::current()) {
    prompts().expect_file_open(where).pick_files({path});
    return Choose(VFileManager::kCommandImportFile, where);
  }

  // The person's mouse and keys, through the program's own look at each message.
  plat::testkit::DesktopInput& Input() {
    if (!person_input_) {
      person_input_ = std::make_unique<plat::testkit::DesktopInput>(
          clock(), [this](plat::ui::Message& m) { return app_ && app_->pre_translate_message(m); });
    }
    return *person_input_;
  }

  std::string ReportsFolder() const { return home().path() + "/reports"; }

  static VValdrinViewerDoc* ActiveReport() { return GetActiveFrameResource().GetActiveDocument(); }

  // Shows the window and every window it lies in on the (headless) desktop.
  static void ShowUpwards(plat::Handle window) {
    for (; window != plat::kNullHandle; window = plat::ui::parent_of(window))
      plat::ui::show_window(window, plat::ui::sw::kShow);
  }

  // Opens the report folder through the application and shows its frame; the active report.
  VValdrinViewerDoc* OpenReport(const std::string& folder) {
    app_->open_document_file(folder);
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report && report->GetFrame()) ShowUpwards(report->GetFrame()->handle());
    return report;
  }

  // File > New, as a person makes a report: the name typed in the folder dialog and the folder's
  // making agreed to, in the reports folder. The new report, with its own text made; null when
  // none is made.
  VValdrinViewerDoc* NewReportFromMenu(const std::string& name) {
    VPreferences::Instance().report_root_directory = ReportsFolder();
    prompts()
        .expect_dialog(VDlgDirectory::kTemplateId)
        .drive([name](plat::dlg::DialogDriver& dialog) {
          EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, name));
        })
        .answer(plat::dlg::kIdOk);
    prompts()
        .expect_message_box(resources::ids::kShellCreateFolderQuestion)
        .answer(plat::prompt::kAnswerYes);
    EXPECT_TRUE(Choose(plat::fw::cmd::kFileNew));
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = ActiveReport();
    if (report != nullptr) report->GetReportTextData();
    return report;
  }

  // An empty report saved under the name in the reports folder and opened.
  VValdrinViewerDoc* NewReport(const std::string& name) {
    const std::string folder = ReportsFolder() + "/" + name;
    {
      VValdrinViewerDoc empty;
      EXPECT_TRUE(empty.OnSaveDocument(folder));
    }
    RemoveOpenReportFolder(folder);
    return OpenReport(folder);
  }

  VViewStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> view_scope_;
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinAuthorApp> app_;
  std::unique_ptr<plat::testkit::DesktopInput> person_input_;
  std::filesystem::path saved_folder_;
};
