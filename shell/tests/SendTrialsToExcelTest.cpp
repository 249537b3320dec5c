// "Send Trials to Excel..." through the authoring program's Export menu: the person ticks trials
// in "Select Trials to Export"; a template that cannot be read is said once and ends the
// command; a workbook that is there already is replaced only when the person says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgTrialsToExport.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

// Each test starts with the program running, a new report without trials, an empty workbook folder
// and a template file that is plain text. The template can therefore never be opened, and a test
// says how far the command gets by the message boxes it queues.
class SendTrialsToExcelTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
    fs::create_directories(home().path() + "/reports");
    // Queued before the menu choice because the dialog is answered while the command runs. The
    // folder "Walk" does not exist yet, so this also queues the Yes to the question about creating
    // it.
    expect_folder_dialog(home().path() + "/reports/Walk", "New Report", true);
    EXPECT_TRUE(choose(plat::fw::cmd::kFileNew));
    report_ = GetActiveFrameResource().GetActiveDocument();
    ASSERT_NE(report_, nullptr);
    workbooks_ = home().path() + "/workbooks";
    fs::create_directories(workbooks_);
    VPreferences::Instance().excel_export_folder = workbooks_;
    VPreferences::Instance().excel_template_file = home().path() + "/damaged.xltx";
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // command reads the template.
    std::ofstream(VPreferences::Instance().excel_template_file) << "not a workbook";
  }

  bool enabled() {
    return app_->GetMainFrame()->query_state(VValdrinViewerDoc::kCmdSendTrialsToExcel).enabled();
  }
  void add_trial(const char* name) {
    // The local reference goes when this returns, so from then on the report's tree has to keep
    // the trial alive.
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
    trial->SetName(name);
    report_->GetRoot()->AddChild(trial.get(), true);
  }
  // The dialog with the rows ticked.
  void expect_trials(std::vector<int32_t> rows) {
    // The rows are captured by value because the driver runs later, when the dialog opens, and by
    // then this call has returned.
    prompts()
        .expect_dialog(VDlgTrialsToExport::kTemplateId)
        .drive([rows](plat::dlg::DialogDriver& dialog) {
          namespace lv = plat::ctl;
          for (int32_t row : rows) {
            lv::ListItemRecord state;
            state.state = VDlgTrialsToExport::kChecked;
            // The mask limits the change to the state image, which holds the tick, so the row's
            // selection and focus stay as they are. Rows count from 0 in list order: {1} ticks the
            // second trial.
            state.state_mask = lv::lvis::kStateImageMask;
            plat::ui::send_message(dialog.control(ids::kTrialsToExportList), lv::lvm::kSetItemState,
                                   static_cast<plat::ui::WParam>(row),
                                   reinterpret_cast<plat::ui::LParam>(&state));
          }
        })
        .answer(plat::dlg::kIdOk);
  }

  // Borrowed from the running program: it is stale after stop_app() and has to be fetched again
  // after a restart.
  VValdrinViewerDoc* report_ = nullptr;
  std::string workbooks_;
};

// Asks three times: with an empty root, with a folder that is no trial, and with a trial beside
// that folder. Only the last enables the command, so having some child under the root is not
// enough.
TEST_F(SendTrialsToExcelTest, EnabledOnceTheReportHoldsATrialBesideAnotherFolder) {
  EXPECT_FALSE(enabled());
  report_->GetReportTextData();  // the "Text Files" folder alone
  EXPECT_FALSE(enabled());
  add_trial("Walk 1");
  EXPECT_TRUE(enabled());
}

TEST_F(SendTrialsToExcelTest, ADamagedTemplateIsSaidOnceAndEndsTheCommand) {
  add_trial("Walk 1");
  add_trial("Walk 2");
  // Both trials are ticked but one message box is queued, so a message for each trial would be one
  // too many.
  expect_trials({0, 1});
  prompts()
      .expect_message_box()
      .with_text("Could not open Excel template: " + VPreferences::Instance().excel_template_file)
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
  // The folder was empty at the start, so this also rules out a half-written workbook.
  EXPECT_TRUE(fs::is_empty(workbooks_));
}

TEST_F(SendTrialsToExcelTest, TheFolderThePersonTypedIsOfferedAgainAfterARestart) {
  report_->GetReportTextData();
  add_trial("Walk 1");
  const std::string chosen = home().path() + "/clinic";
  fs::create_directories(chosen);
  // Capturing by reference is enough here, since the dialog opens and closes inside the choose()
  // below while the locals still live. The driver ticks no row, and no template message is queued
  // for this run.
  prompts()
      .expect_dialog(VDlgTrialsToExport::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(ids::kTrialsToExportFolder), workbooks_);
        EXPECT_TRUE(dialog.set_text(ids::kTrialsToExportFolder, chosen));
      })
      .answer(plat::dlg::kIdOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));

  // Ending the program takes the report with it, so report_ must not be used until it is set again
  // below.
  stop_app();
  start_app();
  expect_folder_dialog(home().path() + "/reports/Run", "New Report", true);
  EXPECT_TRUE(choose(plat::fw::cmd::kFileNew));
  report_ = GetActiveFrameResource().GetActiveDocument();
  ASSERT_NE(report_, nullptr);
  report_->GetReportTextData();
  add_trial("Run 1");
  prompts()
      .expect_dialog(VDlgTrialsToExport::kTemplateId)
      .drive([&](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(ids::kTrialsToExportFolder), chosen);
      })
      .answer(plat::dlg::kIdCancel);
  // True although the dialog is cancelled: choose() tells whether the menu held the command, not
  // how the command ended.
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
}

// A trial's name with a dot in it keeps it: the workbook's extension only follows the name.
TEST_F(SendTrialsToExcelTest, AWorkbookThatIsThereIsKeptWhenThePersonSaysNo) {
  add_trial("Walk 1");
  // The dot shows how the file name is built: replacing an extension would take ".1" for one and
  // give "Walk 2.xlsx", while appending gives "Walk 2.1.xlsx", the file put there next.
  add_trial("Walk 2.1");
  std::ofstream(workbooks_ + "/Walk 2.1.xlsx") << "the person's workbook";
  expect_trials({1});
  // The template is damaged here too, yet no message about it is queued: after No the command is
  // expected to end without complaining of the template.
  prompts()
      .expect_message_box(ids::kExcelReplaceWorkbook)
      .with_text(workbooks_ + "/Walk 2.1.xlsx")
      .answer(plat::prompt::kAnswerNo);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
  std::ifstream kept(workbooks_ + "/Walk 2.1.xlsx");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the person's workbook");

  // A folder that is not there ends the command before any workbook.
  VPreferences::Instance().excel_export_folder = home().path() + "/nowhere";
  expect_trials({0});
  // Only this message is queued, so the missing folder has to be noticed before the damaged
  // template is reported.
  prompts().expect_message_box(ids::kExcelFolderMissing).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
}

}  // namespace
}  // namespace shell::test
