#pragma once
// A test that runs the authoring program and the viewer one after the other in one process, on
// reports under the test's home: each program starts and stops whole, with its preferences kept
// in a program folder of its own and the report folders it opened let go.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVisual.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/EndProgram.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "viewer/VValdrinViewerApp.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"

namespace shell::test {

// The visuals of a kind in a tree of visuals, the tree walked depth first.
template <typename T>
void CollectVisuals(VVisual* visual, std::vector<T*>& found) {
  if (visual == nullptr) return;
  if (auto* wanted = dynamic_cast<T*>(visual)) found.push_back(wanted);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectVisuals(visual->ChildAt(i), found);
}

class BothProgramsFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    saved_folder_ = std::filesystem::current_path();
    const std::string program = home().path() + "/program";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(home().path() + "/reports");
    std::filesystem::current_path(program);
    VPreferences::SetProgramFolder(program);
  }
  void TearDown() override {
    StopProgram();
    for (const std::string& folder : std::vector<std::string>(GetOpenReportFolders()))
      RemoveOpenReportFolder(folder);
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    std::filesystem::current_path(saved_folder_);
    time_.reset();
    Fixture::TearDown();
  }

  void StartAuthoring() {
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
    VPreferences::Instance().automatically_normalize = 0;
  }
  void StartViewer(const std::string& command_line) {
    auto viewer = std::make_unique<VValdrinViewerApp>();
    viewer->SetCommandLine(command_line);
    app_ = std::move(viewer);
    ASSERT_TRUE(app_->init_instance());
    plat::ui::pump_pending();
  }
  void StopProgram() {
    if (!app_) return;
    shell::testing::EndProgram(app_);
    // A program ended through File > Exit leaves the quit message its own loop would take; left
    // in the queue, it would stop the pumping of the next program before its paint and timers.
    plat::ui::Message quit;
    plat::ui::peek_message(quit, plat::kNullHandle, plat::ui::msg::kQuit, plat::ui::msg::kQuit,
                           plat::ui::kPmRemove);
  }
  // What is waiting runs as the program's loop runs it: keys through its key handling first.
  void Pump() {
    plat::ui::Message m;
    for (int n = 0;
         n < 10000 && plat::ui::peek_message(m, plat::kNullHandle, 0, 0, plat::ui::kPmRemove);
         ++n) {
      if (app_->pre_translate_message(m)) continue;
      plat::ui::translate_message(m);
      plat::ui::dispatch_message(m);
    }
    plat::ui::pump_pending();
  }
  static void ShowUpwards(plat::Handle window) {
    for (; window != plat::kNullHandle; window = plat::ui::parent_of(window))
      plat::ui::show_window(window, plat::ui::sw::kShow);
  }
  static VValdrinViewerDoc* ActiveReport() { return GetActiveFrameResource().GetActiveDocument(); }
  // The control of the report's text pane.
  static CRichEditCtrl2& TextControl(VValdrinViewerDoc* report) {
    return *report->GetTextView()->GetRichEditCtrl2();
  }
  // A click on the character at the position of the report's text pane, through the desktop's
  // input; far apart in time from the one before, so that no two make a double click.
  void ClickTextAt(VValdrinViewerDoc* report, int32_t position) {
    CRichEditCtrl2& control = TextControl(report);
    ShowUpwards(control.handle());
    clock().advance(2000);
    Input().click(control.handle(), shell::testing::PointAtCharacter(control, position));
    plat::ui::pump_pending();
  }
  // File > Exit answered Yes to the save question of each report named, in the order asked, and
  // the program stopped.
  void ExitSavingEach(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      prompts()
          .expect_message_box(plat::fw::kIdAskToSave)
          .with_text(name)
          .answer(plat::prompt::kAnswerYes);
    }
    ASSERT_TRUE(Command(plat::fw::cmd::kAppExit));
    StopProgram();
  }
  // The report brought in front through its entry of the Window menu.
  void BringToFront(VValdrinViewerDoc& report) {
    const uint32_t entry = shell::testing::WindowMenuEntry(
        Input(), prompts(), app_->GetMainFrame()->handle(), report.title());
    ASSERT_NE(entry, 0u);
    ASSERT_TRUE(Command(entry));
    ASSERT_EQ(ActiveReport(), &report);
  }
  // The running program's data bar.
  VTreeDialogbar* Bar() {
    VMainFrame* frame = app_ ? app_->GetMainFrame() : nullptr;
    return frame != nullptr ? frame->GetTreeDialogbar() : nullptr;
  }
  // The command chosen from the main frame's menu bar; false when no menu of the bar holds it.
  bool Command(uint32_t id, std::source_location where = std::source_location::current()) {
    const bool chosen =
        testing::ChooseFromMenuBar(Input(), prompts(), app_->GetMainFrame()->handle(), id, where);
    plat::ui::pump_pending();
    return chosen;
  }
  // The command chosen from the menu a right click opens on the data bar's selected item (the
  // tree's when it has the keyboard, else the value list's).
  void BarCommand(uint32_t id, std::source_location where = std::source_location::current()) {
    VTreeDialogbar* bar = Bar();
    ShowUpwards(bar->GetCurrentTree()->handle());
    ShowUpwards(bar->GetValueList()->handle());
    plat::ui::pump_pending();
    testing::ChooseFromShortcutMenu(Input(), prompts(), bar->GetCurrentTree()->handle(),
                                    bar->GetValueList()->handle(), id, where);
    plat::ui::pump_pending();
  }
  // A command of the pane, chosen as a person does: a click at the pane's corner brings it in
  // front, then the command comes from the menu bar's view menu, which the pane fills, when it
  // is there, else from the menu a right click opens in the middle of the pane.
  void PaneCommand(plat::fw::View& view, uint32_t id,
                   std::source_location where = std::source_location::current()) {
    ShowUpwards(view.handle());
    plat::ui::pump_pending();
    Input().click(view.handle(), {3, 3});
    const plat::Handle frame = app_->GetMainFrame()->handle();
    plat::menu::Menu* bar = plat::ui::window_menu(frame);
    if (bar != nullptr && bar->find(id)) {
      testing::ChooseFromMenuBar(Input(), prompts(), frame, id, where);
    } else {
      testing::ChooseAt(Input(), prompts(), view.handle(),
                        plat::ui::client_rect(view.handle()).center(), id, where);
    }
    plat::ui::pump_pending();
  }
  // The person's mouse and keys, through the running program's own look at each message.
  plat::testkit::DesktopInput& Input() {
    if (!input_) {
      input_ = std::make_unique<plat::testkit::DesktopInput>(
          clock(), [this](plat::ui::Message& m) { return app_ && app_->pre_translate_message(m); });
    }
    return *input_;
  }
  // The object's row chosen in the data bar's value list as a person chooses it (a click on its
  // folder in the bar's tree, then on the row); the list has the focus then.
  void SelectRow(VData* data, std::source_location where = std::source_location::current()) {
    ASSERT_TRUE(testing::SelectBarRows(Input(), *Bar(), {data}, where));
  }
  // A new graph pane in the report's frame, shown on the desktop; null when none could be made.
  static VViewGraph* NewGraphPane(VValdrinViewerDoc* report) {
    VPanedWndFrame* frame = report->GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    if (made == nullptr || !frame->AddView(made)) return nullptr;
    auto* graph = dynamic_cast<VViewGraph*>(made);
    if (graph != nullptr) ShowUpwards(graph->handle());
    plat::ui::pump_pending();
    return graph;
  }
  // The first time series in or below the folder whose name holds `name`.
  static VDataTimeSeries* FindSeries(VTreeNode* folder, const std::string& name) {
    return testing::FindSeries(folder, name);
  }

  // Opens the report folder (made empty first when it is not there) in the running program and
  // shows its frame; the opened report, or null.
  VValdrinViewerDoc* OpenReport(const std::string& folder) {
    if (!std::filesystem::exists(folder)) {
      VValdrinViewerDoc empty;
      EXPECT_TRUE(empty.OnSaveDocument(folder));
      RemoveOpenReportFolder(folder);
    }
    if (app_->open_document_file(folder) == nullptr) return nullptr;
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr || report->GetFrame() == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    return report;
  }

  // File > New in the authoring program, the report named `name` in the folder "reports" of the
  // test's home, and its frame shown; the new report, or null (the test then fails).
  VValdrinViewerDoc* NewReportThroughMenu(const std::string& name) {
    VPreferences::Instance().report_root_directory = home().path() + "/reports";
    testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Command(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = ActiveReport();
    EXPECT_NE(report, nullptr);
    if (report == nullptr || report->GetFrame() == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    return report;
  }

  // Data > Import File... in the authoring program with the file at the path (the sample walk
  // unless another is named) picked in its dialog: the trial it made in the active report, or
  // null (the test then fails).
  VTreeNode* ImportTrialAt(
      const std::string& path = plat::testkit::test_data_path("c3d/Eb015pi.c3d"),
      std::source_location where = std::source_location::current()) {
    return testing::ImportTrialThroughMenu(Input(), prompts(), app_->GetMainFrame()->handle(), path,
                                           where);
  }

  // The sample walk imported into the active report of the authoring program, with an event
  // context of the name made through the data bar's Add Context; the context, or null.
  VEventContext* ImportSampleWithContext(const std::string& name) {
    VTreeNode* trial = ImportTrialAt();
    if (trial == nullptr) return nullptr;
    plat::ui::pump_pending();
    if (!testing::ClickBarFolder(Input(), *Bar(), trial)) return nullptr;
    prompts()
        .expect_dialog(kEnterTextDialog)
        .with_caption("Enter Context Name")
        .set_field(kEnterTextEdit, name)
        .answer(plat::prompt::kDialogOk);
    BarCommand(VTreeDialogbar::kCmdAddContext);
    VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      auto* found = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (found && found->GetName(false) == name) return found;
    }
    return nullptr;
  }

  // Components > All and Show Objects of the data bar's list.
  static constexpr uint32_t kAllComponents = 32879;
  static constexpr uint32_t kShowObjects = 32790;
  // The Enter Context Name dialog and its text box.
  static constexpr uint32_t kEnterTextDialog = 152;
  static constexpr const char* kEnterTextEdit = "1026";

  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinApp> app_;
  std::unique_ptr<plat::testkit::DesktopInput> input_;
  std::filesystem::path saved_folder_;
};

}  // namespace shell::test
