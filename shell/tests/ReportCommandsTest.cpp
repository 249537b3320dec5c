// The report's File and Edit commands as the main frame routes them: Save, Save As into a folder
// the person names in the folder dialog, Close with its question, Undo and Redo of the report's
// edits, and the clipboard commands, which reach a focused text field and are greyed where
// nothing takes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VOperation.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VTreeNode.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/ViewStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VVisualTarget.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;

// An edit that counts what it did to a number.
class CountingOperation : public VOperation {
 public:
  // Keeps a reference, not a copy, so the counted number must outlive every Undo or Redo still to
  // be run on this operation.
  explicit CountingOperation(int& value) : value_(value) {}
  void Redo() override { ++value_; }
  void Undo() override { --value_; }

 private:
  int& value_;
};

// Gives each test a running program with a freshly made, not yet saved report "Walk" as the active
// document.
class ReportCommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
    folder_ = home().path() + "/reports/Walk";
    // Makes just the parent folder; "Walk" itself is left to the New Report command.
    fs::create_directories(home().path() + "/reports");
    // The dialog's answer has to be lined up before on_file_new, because the command opens the
    // dialog while it runs.
    expect_folder_dialog(folder_, "New Report", true);
    app_->on_file_new();
    plat::ui::pump_pending();
    report_ = GetActiveFrameResource().GetActiveDocument();
    // A fatal failure here makes gtest skip the test body, so the tests can use report_ without
    // checking it again.
    ASSERT_NE(report_, nullptr);
  }
  VMainFrame& frame() { return *app_->GetMainFrame(); }
  // Asks through the main frame's routing, so the answer depends on which view is active and which
  // window has the focus at that moment.
  bool enabled(uint32_t id) { return frame().query_state(id).enabled(); }

  std::string folder_;
  // Not owned. Once the report is closed the pointer may be compared but not followed.
  VValdrinViewerDoc* report_ = nullptr;
};

TEST_F(ReportCommandsTest, SaveAndSaveAsWriteTheReportWhereThePersonSays) {
  EXPECT_EQ(report_->GetReportFolder(), folder_);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  // The saved files take their base name from the report's folder: "Walk" gives Walk.vrf and
  // Walk.dat.
  EXPECT_TRUE(fs::exists(folder_ + "/Walk.vrf"));
  EXPECT_TRUE(fs::exists(folder_ + "/Walk.dat"));
  EXPECT_EQ(report_->GetModified(), 0);

  // Save As: a new report name typed into the folder dialog makes the folder.
  const std::string other = home().path() + "/reports/Run";
  expect_folder_dialog(other, "Save Report", true);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSaveAs));
  // Save As moves the open report to the new folder instead of writing a copy beside it, which is
  // why the cancelled attempt below must still find it at "Run".
  EXPECT_EQ(report_->GetReportFolder(), other);
  EXPECT_EQ(report_->path_name(), other);
  EXPECT_TRUE(fs::exists(other + "/Run.vrf"));
  EXPECT_TRUE(fs::exists(other + "/Run.dat"));

  // Declining to make a folder keeps the dialog open; Cancel then saves nothing.
  const std::string declined = home().path() + "/reports/Nowhere";
  // The dialog is given the bare name "Nowhere", while the check afterwards looks for the full
  // path under this root.
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, "Nowhere"));
        // OK brings up the create-folder question from within this click. It is answered No by the
        // expectation queued below, so control returns here with the dialog still open, and the
        // closing Cancel then ends it.
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.is_open());
      })
      .answer(plat::dlg::kIdCancel);
  // Queued before the command runs, since the question comes up while the dialog above is being
  // driven.
  prompts()
      .expect_message_box(resources::ids::kShellCreateFolderQuestion)
      .answer(plat::prompt::kAnswerNo);
  choose(plat::fw::cmd::kFileSaveAs);
  EXPECT_FALSE(fs::exists(declined));
  EXPECT_EQ(report_->GetReportFolder(), other);
}

TEST_F(ReportCommandsTest, CloseAsksAboutUnsavedChangesAndCancelKeepsTheReport) {
  // Marks the report changed without a real edit, which is enough to make Close ask.
  report_->SetModified(1);
  prompts().expect_message_box().answer(plat::prompt::kAnswerCancel);
  choose(plat::fw::cmd::kFileClose);
  plat::ui::pump_pending();
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), report_);

  prompts().expect_message_box().answer(plat::prompt::kAnswerNo);
  choose(plat::fw::cmd::kFileClose);
  plat::ui::pump_pending();
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), nullptr);
  // Nothing in this test saves the report, so a Walk.vrf here would mean that answering No had
  // written it.
  EXPECT_FALSE(fs::exists(folder_ + "/Walk.vrf"));
}

TEST_F(ReportCommandsTest, UndoAndRedoStepThroughTheReportsEdits) {
  int value = 0;
  EXPECT_FALSE(enabled(VValdrinViewerDoc::kCommandUndo));
  EXPECT_FALSE(enabled(VValdrinViewerDoc::kCommandRedo));
  // Push runs the operation's Redo itself: two pushes take the value from 0 to 2 with no other
  // call.
  report_->GetOperationStack()->Push(std::make_unique<CountingOperation>(value));
  report_->GetOperationStack()->Push(std::make_unique<CountingOperation>(value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(enabled(VValdrinViewerDoc::kCommandUndo));
  ASSERT_TRUE(choose(VValdrinViewerDoc::kCommandUndo));
  ASSERT_TRUE(choose(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(enabled(VValdrinViewerDoc::kCommandUndo));
  EXPECT_TRUE(enabled(VValdrinViewerDoc::kCommandRedo));
  ASSERT_TRUE(choose(VValdrinViewerDoc::kCommandRedo));
  // One Redo after two Undos replays a single operation, so the value goes from 0 to 1, not back
  // to 2.
  EXPECT_EQ(value, 1);
}

TEST_F(ReportCommandsTest, ClipboardCommandsReachTheFocusedTextField) {
  // The report's text has the keys from the open: with nothing selected in it, nothing is cut,
  // copied or deleted (Paste follows the clipboard).
  for (uint32_t id : {VMainFrame::kCmdCut, VMainFrame::kCmdCopy, VMainFrame::kCmdDelete}) {
    // Tells a command that was taken and greyed apart from one that nothing answered; both would
    // read as not enabled.
    bool handled = false;
    EXPECT_FALSE(frame().query_state(id, &handled).enabled()) << id;
    EXPECT_TRUE(handled) << id;
  }
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = "Edit";
  window_spec.style = plat::ui::ws::kChild | plat::ui::ws::kVisible;
  window_spec.rect = {0, 0, 200, 20};
  window_spec.parent = report_->GetFrame()->handle();
  window_spec.text = "knee hip";
  // The spec is moved from here and must not be read afterwards.
  const plat::Handle edit = plat::ui::create_window(std::move(window_spec));
  ASSERT_NE(edit, plat::kNullHandle);
  // The clipboard commands go to the window with the focus, so this has to come before the state
  // queries and choices below.
  plat::ui::set_focus(edit);
  // The end position is exclusive: 0 to 4 selects "knee", and Cut leaves " hip" with its leading
  // space.
  plat::ui::send_message(edit, plat::ctl::em::kSetSel, 0, 4);
  EXPECT_TRUE(enabled(VMainFrame::kCmdCut));
  EXPECT_TRUE(enabled(VMainFrame::kCmdPaste));
  ASSERT_TRUE(choose(VMainFrame::kCmdCut));
  EXPECT_EQ(plat::ui::window_text(edit), " hip");
  // Equal positions select nothing and put the caret after the four characters of " hip". Copy is
  // therefore greyed, and Paste inserts "knee" there to give " hipknee".
  plat::ui::send_message(edit, plat::ctl::em::kSetSel, 4, 4);
  EXPECT_FALSE(enabled(VMainFrame::kCmdCopy));
  ASSERT_TRUE(choose(VMainFrame::kCmdPaste));
  EXPECT_EQ(plat::ui::window_text(edit), " hipknee");
  // Selects the leading space alone, so Delete turns " hipknee" into "hipknee".
  plat::ui::send_message(edit, plat::ctl::em::kSetSel, 0, 1);
  ASSERT_TRUE(choose(VMainFrame::kCmdDelete));
  EXPECT_EQ(plat::ui::window_text(edit), "hipknee");
  plat::ui::destroy_window(edit);
}

TEST_F(ReportCommandsTest, LockViewLocksTheActiveGraphViewAndLostClipboardDropsCopiedNodes) {
  // The text view is no visual target: greyed.
  EXPECT_FALSE(enabled(VVisualTarget::kCommandLockView));
  VPanedWndFrame* frame_window = report_->GetFrame();
  plat::fw::View* graph = frame_window->CreateView(GraphViewClass());
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(frame_window->AddView(graph));
  // Lock View is answered by the active view, so the graph must be made active before the command
  // can be enabled.
  frame_window->set_active_view(graph, false);
  auto* target = dynamic_cast<VVisualTarget*>(graph);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(enabled(VVisualTarget::kCommandLockView));
  ASSERT_TRUE(choose(VVisualTarget::kCommandLockView));
  EXPECT_TRUE(target->IsLocked());
  // The check mark is optional in the state; a missing one is read as 0, unchecked, and fails the
  // comparison.
  EXPECT_EQ(frame().query_state(VVisualTarget::kCommandLockView).check().value_or(0), 1);
  ASSERT_TRUE(choose(VVisualTarget::kCommandLockView));
  EXPECT_FALSE(target->IsLocked());

  frame().CopyNodeToClipboard(MakeRef<VTreeNode>());
  EXPECT_TRUE(frame().HasCopiedNodes());
  // The message a clipboard owner receives when the clipboard is emptied, sent directly so that no
  // second program is needed.
  frame().send(plat::ui::msg::kDestroyClipboard, 0, 0);
  EXPECT_FALSE(frame().HasCopiedNodes());
}

// The control's host: counts the refreshes it was asked for.
class RefreshCounter : public IDataManagementControl {
 public:
  std::optional<std::string> GetDiscreteDataFromPath(const std::string&, const std::string&,
                                                     const std::string&) override {
    return std::nullopt;
  }
  void RefreshOpenedNode() override { ++refreshes; }
  int refreshes = 0;
};

TEST_F(ReportCommandsTest, SaveOffersToDropLinksNoTextMarksAndRefreshesTheControlsNode) {
  RefreshCounter control;
  // Declared after the control, so it is destroyed first and the control outlives its
  // installation.
  ScopedDataManagementControl installed(control);
  VHyperlinkRegister& links = *report_->GetHyperlinkRegister();
  // The register takes ownership of the link and returns the id by which the text refers to it and
  // FindById looks it up.
  const uint32_t kept =
      links.AddToText(std::make_unique<VHyperlinkPanedWnd>(report_, false, false, false), true);
  const uint32_t unmapped =
      links.AddToText(std::make_unique<VHyperlinkPanedWnd>(report_, false, false, false), true);
  VDataRTF* text = report_->GetReportTextData();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetName(false), "Walk.rtf");
  // A second request returns the same object, so the reference added next lands in the text that
  // the save examines.
  EXPECT_EQ(report_->GetReportTextData(), text);
  // Marks one of the two links in the text. The other has no reference, which is what makes the
  // save ask.
  text->AddReference(kept);

  prompts()
      .expect_message_box(resources::ids::kRemoveUnmappedLink)
      .with_buttons(plat::prompt::kYesNo)
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  EXPECT_NE(links.FindById(kept), nullptr);
  EXPECT_EQ(links.FindById(unmapped), nullptr);
  EXPECT_EQ(report_->GetModified(), 0);
  // The save refreshes the control's node once, and the count runs on: 1 after this save, 2 after
  // the next.
  EXPECT_EQ(control.refreshes, 1);

  // Every link is marked now: the next save asks nothing.
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  EXPECT_EQ(control.refreshes, 2);
}

}  // namespace
}  // namespace shell::test
