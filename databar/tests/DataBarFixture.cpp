/*
 * Runs the authoring program or the viewer inside a test and works it with simulated mouse and
 * keys. A test starts one of the programs first, since the helpers reach its main frame, data bar
 * and menus through app_. Commands, clicks and keys go through the one Input() object, and the
 * pending messages are then run, so a test can check the outcome as soon as the helper returns.
 * Stopping one program and starting another within a test is allowed, and the folders under home()
 * stay in place between the two.
 */
#include "databar/tests/DataBarFixture.h"

#include <optional>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/MdiFrame.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/EndProgram.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "viewer/VValdrinViewerApp.h"

namespace databar::test {

namespace fs = std::filesystem;
namespace ctl = plat::ctl;
namespace ui = plat::ui;

void DataBarFixture::SetUp() {
  Fixture::SetUp();
  time_ = std::make_unique<plat::ui::VirtualTime>(clock());
  // Kept before the switch to the program folder, so that TearDown can go back to it.
  saved_folder_ = fs::current_path();
  const std::string program = home().path() + "/program";
  fs::create_directories(program);
  fs::create_directories(home().path() + "/reports");
  fs::current_path(program);
  VPreferences::SetProgramFolder(program);
}

// The program stops first, while its preferences, folder and virtual time are still in place; the
// base class, whose clock the input and the time were built on, comes last.
void DataBarFixture::TearDown() {
  StopProgram();
  // The loop walks a copy, so that removing entries cannot disturb it.
  for (const std::string& folder : std::vector<std::string>(GetOpenReportFolders())) {
    RemoveOpenReportFolder(folder);
  }
  VPreferences::DeleteInstance();
  VPreferences::SetProgramFolder(std::string());
  fs::current_path(saved_folder_);
  input_.reset();
  time_.reset();
  Fixture::TearDown();
}

void DataBarFixture::StartAuthoring() {
  app_ = std::make_unique<VValdrinAuthorApp>();
  ASSERT_TRUE(app_->init_instance());
  // Set on each start, so a program started again after StopProgram has the same setting.
  VPreferences::Instance().automatically_normalize = 0;
}

// The command line is set through the local pointer because app_ has the base type, and it must be
// in place before init_instance runs.
void DataBarFixture::StartViewer(const std::string& command_line) {
  auto viewer = std::make_unique<VValdrinViewerApp>();
  viewer->SetCommandLine(command_line);
  app_ = std::move(viewer);
  ASSERT_TRUE(app_->init_instance());
  plat::ui::pump_pending();
}

void DataBarFixture::StopProgram() {
  // Lets TearDown call this even when the test has already stopped its program or never started
  // one.
  if (!app_) return;
  shell::testing::EndProgram(app_);
}

// Climbs from the window through its parents until there is none, because a window inside a hidden
// parent cannot be seen or clicked. A null handle does nothing.
void DataBarFixture::ShowUpwards(plat::Handle window) {
  for (; window != plat::kNullHandle; window = plat::ui::parent_of(window)) {
    plat::ui::show_window(window, plat::ui::sw::kShow);
  }
}

void DataBarFixture::BringToFront(VValdrinViewerDoc& report) {
  // The entry's id is looked up by the report's title on each call; 0 means that the menu has no
  // such entry.
  const uint32_t entry = shell::testing::WindowMenuEntry(
      Input(), prompts(), app_->GetMainFrame()->handle(), report.title());
  ASSERT_NE(entry, 0u);
  Choose(entry);
}

// Gives the first graph in the order of the report's views, so a second graph pane is not reached.
VViewGraph* DataBarFixture::GraphOf(VValdrinViewerDoc& report) {
  for (plat::fw::View* view : report.views()) {
    if (auto* graph = dynamic_cast<VViewGraph*>(view)) return graph;
  }
  return nullptr;
}

VValdrinViewerDoc* DataBarFixture::OpenReport(const std::string& folder) {
  // A missing folder is first written by a temporary empty document and taken off the list of open
  // reports before the program opens it. A folder that exists is opened as it stands, which lets a
  // test reopen what it saved.
  if (!fs::exists(folder)) {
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

VValdrinViewerDoc* DataBarFixture::NewReport(const std::string& name) {
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  // The answers are set up before the command, because the dialogs ask for them while Choose is
  // still running.
  shell::testing::AnswerNewReport(prompts(), name);
  if (!Choose(plat::fw::cmd::kFileNew)) return nullptr;
  VValdrinViewerDoc* report = ActiveReport();
  if (report != nullptr && report->GetFrame() != nullptr) ShowUpwards(report->GetFrame()->handle());
  return report;
}

VViewGraph* DataBarFixture::OpenReportWithGraph(const std::string& folder) {
  VValdrinViewerDoc* report = OpenReport(folder);
  if (report == nullptr) return nullptr;
  // Needs no null check, since OpenReport gives no report without a frame.
  VPanedWndFrame* frame = report->GetFrame();
  ShowUpwards(frame->handle());
  plat::fw::View* made = frame->CreateView(GraphViewClass());
  if (made == nullptr || !frame->AddView(made)) return nullptr;
  VViewGraph* graph = GraphOf(*report);
  if (graph == nullptr) return nullptr;
  // The pane is shown and its messages are run before the click, which needs a visible window to
  // land on.
  ShowUpwards(graph->handle());
  plat::ui::pump_pending();
  // The person clicks the pane, which becomes the frame's active one: the report's commands
  // (File > Save among them) reach the report through it.
  Input().click(graph->handle(), {3, 3});
  plat::ui::pump_pending();
  return graph;
}

VTreeNode* DataBarFixture::ImportSample(const std::string& relative) {
  // The cast gives null for the viewer and when no program runs, so the caller gets null instead
  // of an import.
  auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
  if (author == nullptr) return nullptr;
  return author->GetFileManager()->ImportFile(plat::testkit::test_data_path(relative), {}, false);
}

VDataTimeSeries* DataBarFixture::FindSeries(VTreeNode* folder, const std::string& name) {
  return shell::testing::FindSeries(folder, name);
}

// Null without a program or a main frame. The helpers below that use the bar do not check for
// this, so they need a running program.
VTreeDialogbar* DataBarFixture::Bar() {
  VMainFrame* frame = app_ ? app_->GetMainFrame() : nullptr;
  return frame != nullptr ? frame->GetTreeDialogbar() : nullptr;
}

void DataBarFixture::Command(uint32_t id) {
  ui::send_message(app_->GetMainFrame()->handle(), ui::msg::kCommand, id, 0);
  ui::pump_pending();
}

void DataBarFixture::Pump() {
  ui::Message m;
  while (ui::peek_message(m, plat::kNullHandle, 0, 0, ui::kPmRemove)) {
    // A message that the program takes as its own, such as a shortcut key, must not be dispatched
    // a second time.
    if (app_->pre_translate_message(m)) continue;
    ui::translate_message(m);
    ui::dispatch_message(m);
  }
  // Idle work is repeated with a rising count until the program reports that none is left; the
  // last pump handles messages which that work posted.
  for (int32_t count = 0; app_->on_idle(count); ++count) {
  }
  ui::pump_pending();
}

plat::testkit::DesktopInput& DataBarFixture::Input() {
  if (!input_) {
    input_ = std::make_unique<plat::testkit::DesktopInput>(
        clock(), [this](ui::Message& m) { return app_ && app_->pre_translate_message(m); });
  }
  return *input_;
}

// The default for where is the calling line, so a failure points at the test and not at this
// helper.
bool DataBarFixture::Choose(uint32_t id, std::source_location where) {
  const bool chosen = shell::testing::ChooseFromMenuBar(Input(), prompts(),
                                                        app_->GetMainFrame()->handle(), id, where);
  ui::pump_pending();
  return chosen;
}

plat::Handle DataBarFixture::ShownBarTree() { return shell::testing::ShownBarTree(*Bar()); }

void DataBarFixture::BarCommand(uint32_t id, std::source_location where) {
  // This call also shows the tree and the value list, so it has to come before the mouse is used
  // on them.
  const plat::Handle tree = ShownBarTree();
  shell::testing::ChooseFromShortcutMenu(Input(), prompts(), tree, Bar()->GetValueList()->handle(),
                                         id, where);
  ui::pump_pending();
}

void DataBarFixture::RightClickBarSelection(std::source_location where) {
  const plat::Handle tree = ShownBarTree();
  plat::Handle control = plat::kNullHandle;
  plat::Point at;
  // Fills in the control and the point to click. With nothing selected the test fails at the
  // caller's line, and the return avoids a click on a null handle.
  if (!shell::testing::SelectedItemAt(tree, Bar()->GetValueList()->handle(), control, at)) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "nothing is selected to right-click";
    return;
  }
  Input().click(control, at, ui::MouseButton::Right);
  ui::pump_pending();
}

void DataBarFixture::PaneCommand(plat::fw::View& view, uint32_t id, std::source_location where) {
  ShowUpwards(view.handle());
  ui::pump_pending();
  // The click makes the pane the active one before the menu bar is searched, as the menus there
  // can depend on it.
  Input().click(view.handle(), {3, 3});
  const plat::Handle frame = app_->GetMainFrame()->handle();
  plat::menu::Menu* menus = ui::window_menu(frame);
  if (menus != nullptr && menus->find(id)) {
    shell::testing::ChooseFromMenuBar(Input(), prompts(), frame, id, where);
  } else {
    // Reached when the frame has no menu or none of its menus holds the command.
    shell::testing::ChooseAt(Input(), prompts(), view.handle(),
                             ui::client_rect(view.handle()).center(), id, where);
  }
  ui::pump_pending();
}

void DataBarFixture::Key(uint32_t modifier, uint32_t virtual_key) {
  // Key(0, kDelete) presses Delete alone, while Key(kControl, 'V') holds Ctrl during the press.
  if (modifier != 0) {
    Input().chord(modifier, virtual_key);
  } else {
    Input().key(virtual_key);
  }
  ui::pump_pending();
}

plat::menu::MenuSnapshot DataBarFixture::BarMenu(std::source_location where) {
  const plat::Handle tree = ShownBarTree();
  plat::menu::MenuSnapshot shown = shell::testing::ShowShortcutMenu(
      Input(), prompts(), tree, Bar()->GetValueList()->handle(), where);
  ui::pump_pending();
  return shown;
}

plat::menu::MenuSnapshot DataBarFixture::MenuBarMenu(uint32_t id, std::source_location where) {
  plat::menu::MenuSnapshot shown = shell::testing::ShowMenuBarMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), id, where);
  ui::pump_pending();
  return shown;
}

bool DataBarFixture::ClickFolder(VTreeNode* folder, std::source_location where) {
  return shell::testing::ClickBarFolder(Input(), *Bar(), folder, where);
}

void DataBarFixture::SelectRows(std::initializer_list<VData*> objects) {
  // A failed assertion leaves only this helper; the test itself runs on unless it checks for the
  // failure.
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), objects));
}

void DataBarFixture::DoubleClickRow(VData* object) {
  ASSERT_TRUE(shell::testing::DoubleClickBarRow(Input(), *Bar(), object));
}

VValdrinViewerDoc* DataBarFixture::ActiveReport() {
  // Asks the shared active-frame resource and not app_, so the answer changes as frames are
  // activated, and a kept pointer may no longer be the active report.
  return GetActiveFrameResource().GetActiveDocument();
}

}  // namespace databar::test
