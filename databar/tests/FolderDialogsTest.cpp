// The dialogs of the data bar's folder commands: "Properties" of an Analysis folder opens the
// gait-cycle parameter options of the preferences, shown with the stored settings (OK keeps
// them past a restart, Cancel changes nothing); "Average Within Trial..." of a trial sets up its
// averaged folder.

#include <gtest/gtest.h>

#include <string>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgAddTreeNode.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefs/dialogs/VDlgTemporalParamsProcOptions.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

using Options = VDlgTemporalParamsProcOptions;
using WithinTrial = VDlgAverageWithinTrial;

// The command the last test passes to Choose to open the "Add Tree Node" dialog.
constexpr uint32_t kAddTreeNode = 33222;

// Helpers for choosing a command from a folder's menu. The order matters: a test first says which
// item to choose, then what to do in the dialog that command opens, and only then calls OpenMenu,
// which sets both off.
class FolderDialogsTest : public DataBarFixture {
 protected:
  // The person chooses the command in the folder's menu.
  void ExpectChosen(uint32_t command) {
    // Only registers the answer; no menu is open yet. The menu must hold the command for it to be
    // chosen.
    prompts().expect_popup_menu().with_item(command).choose(command);
  }
  void ExpectPropertiesChosen() { ExpectChosen(VTreeNode::kCommandProperties); }
  // Opens the folder's menu in the data bar.
  void OpenMenu(VTreeNode* folder) {
    // A failed ASSERT_TRUE returns from this helper, not from the test, so no right click follows
    // on a folder that was not selected.
    ASSERT_TRUE(ClickFolder(folder));
    RightClickBarSelection();
  }
};

// Three passes over the same settings: OK stores them, Cancel leaves them, and a newly made
// preferences object reads them back.
TEST_F(FolderDialogsTest, AnalysisPropertiesEditTheTemporalSettings) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>(1u);
  trial->SetName("Walk01");
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(5u);
  analysis->SetName("Analysis");
  trial->AddChild(analysis.get(), true);
  report->GetRoot()->AddChild(trial.get(), true);
  // The folders were added straight to the report's tree, so the bar is given the report
  // afterwards, before a row is clicked.
  Bar()->UpdateSource(report, nullptr, true);

  VPreferences& preferences = VPreferences::Instance();
  // A unit outside the dialog's list, set before the dialog opens: it shows as selection -1, and
  // OK then stores an empty string in its place.
  preferences.cadence_unit = "furlongs";
  ExpectPropertiesChosen();
  prompts()
      .expect_dialog(Options::kTemplateId)
      .with_caption("Gait Cycle Parameter Generation Options")
      .drive([&preferences](plat::dlg::DialogDriver& dialog) {
        // Runs while the dialog is open, before OK writes anything, so the preferences still hold
        // the values the dialog was filled from.
        EXPECT_EQ(dialog.text(Options::kLeftMarkerControl), preferences.left_foot_marker);
        EXPECT_EQ(dialog.text(Options::kStepTimeControl), preferences.step_time_unit);
        // A stored unit the list does not hold shows no choice.
        EXPECT_EQ(dialog.selection(Options::kCadenceControl), -1);
        // One change for each way of entering a value: typed text, a list choice and a check box.
        // The cleared box is stored as display_units 0.
        EXPECT_TRUE(dialog.set_text(Options::kLeftMarkerControl, "LHEE"));
        EXPECT_TRUE(dialog.select_text(Options::kSpeedControl, "cm/s"));
        EXPECT_TRUE(dialog.set_check(Options::kDisplayUnitsControl, false));
      })
      .answer(plat::dlg::kIdOk);
  // The menu choice and the dialog steps registered above run during this call, so the results can
  // be checked right after it.
  OpenMenu(analysis.get());
  EXPECT_EQ(preferences.left_foot_marker, "LHEE");
  EXPECT_EQ(preferences.speed_unit, "cm/s");
  EXPECT_EQ(preferences.cadence_unit, "") << "no choice comes back empty";
  EXPECT_EQ(preferences.display_units, 0);

  ExpectPropertiesChosen();
  prompts()
      .expect_dialog(Options::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        // Differs from the "LHEE" stored by the first pass, so a Cancel that kept the edit would
        // show.
        EXPECT_TRUE(dialog.set_text(Options::kLeftMarkerControl, "LTOE"));
      })
      .answer(plat::dlg::kIdCancel);
  OpenMenu(analysis.get());
  EXPECT_EQ(preferences.left_foot_marker, "LHEE");

  // What OK kept is what the next run reads.
  VPreferences::DeleteInstance();
  // Instance() is called afresh because the `preferences` reference ended with the deleted object.
  EXPECT_EQ(VPreferences::Instance().left_foot_marker, "LHEE");
  EXPECT_EQ(VPreferences::Instance().speed_unit, "cm/s");
  EXPECT_EQ(VPreferences::Instance().display_units, 0);
}

TEST_F(FolderDialogsTest, AverageWithinTrialSetsUpTheTrialsAveragedFolder) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>(1u);
  trial->SetName("Walk01");
  report->GetRoot()->AddChild(trial.get(), true);
  Bar()->UpdateSource(report, nullptr, true);

  // Without an averaged folder the dialog starts from the preferences.
  VPreferences& preferences = VPreferences::Instance();
  // A known starting number for the dialog to show. The test then types 101, so a folder that
  // merely took the preference would have 51 points and fail.
  preferences.average_sample_points = 51;
  ExpectChosen(VTreeNode::kCommandAverageWithinTrial);
  prompts()
      .expect_dialog(WithinTrial::kTemplateId)
      .with_caption("Average Within Trial")
      .drive([&preferences](plat::dlg::DialogDriver& dialog) {
        // The check box's control id is also the number of the kind: box 3 shows
        // IsKindAveraged(3).
        EXPECT_EQ(dialog.check_state(3), preferences.IsKindAveraged(3));
        EXPECT_EQ(dialog.text(WithinTrial::kSamplePointsControl), "51");
        // One kind is switched off and another on, so the folder's settings are known whatever the
        // preferences held for these two.
        EXPECT_TRUE(dialog.set_check(4, false));
        EXPECT_TRUE(dialog.set_check(3, true));
        EXPECT_TRUE(dialog.set_text(WithinTrial::kSamplePointsControl, "101"));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  OpenMenu(trial.get());
  ASSERT_EQ(trial->GetChildCount(), 1);
  // The trial's child must be of the averaged class, not a plain folder. The pointer is used again
  // after the second dialog.
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(trial->GetChild(0));
  ASSERT_NE(averaged, nullptr);
  EXPECT_EQ(averaged->GetDisplayName(), "Averaged");
  EXPECT_EQ(averaged->GetPointCount(), 101u);
  EXPECT_TRUE(averaged->IsKindAveraged(3));
  EXPECT_FALSE(averaged->IsKindAveraged(4));

  // Again: the folder's own settings show; Escape does nothing, Cancel (button 8) keeps them.
  ExpectChosen(VTreeNode::kCommandAverageWithinTrial);
  prompts().expect_dialog(WithinTrial::kTemplateId).drive([](plat::dlg::DialogDriver& dialog) {
    EXPECT_EQ(dialog.text(WithinTrial::kSamplePointsControl), "101");
    EXPECT_EQ(dialog.check_state(4), 0);
    // Neither the folder's 101 nor the preference's 51, so a Cancel that stored the text would
    // leave 7 points.
    EXPECT_TRUE(dialog.set_text(WithinTrial::kSamplePointsControl, "7"));
    dialog.press_key(plat::ui::vk::kEscape);
    EXPECT_TRUE(dialog.is_open());
    EXPECT_TRUE(dialog.click(WithinTrial::kCancelButton));
  });
  OpenMenu(trial.get());
  // Still one child: opening the dialog again works on the existing folder and adds no second one.
  EXPECT_EQ(trial->GetChildCount(), 1);
  EXPECT_EQ(averaged->GetPointCount(), 101u);
}

TEST_F(FolderDialogsTest, AddTreeNodeNeedsANameAndATypeAndPutsTrialsUnderTheRoot) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* root = report->GetRoot();
  VRef<VTreeNode> trial = MakeRef<VTreeNode>(1u);
  trial->SetName("Walk01");
  root->AddChild(trial.get(), true);
  Bar()->UpdateSource(report, nullptr, true);
  // Selects the trial, which becomes the parent of "Notes".
  ASSERT_TRUE(ClickFolder(trial.get()));

  prompts()
      .expect_dialog(VDlgAddTreeNode::kTemplateId)
      .with_caption("Add Tree Node")
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.item_count(VDlgAddTreeNode::kTypeList), 55);
        // Without a name, or without a type, OK does nothing.
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        // The first OK comes before anything is entered, the second with a name but no type. The
        // dialog must outlast both for the later steps to run.
        EXPECT_TRUE(dialog.is_open());
        EXPECT_TRUE(dialog.set_text(VDlgAddTreeNode::kNameControl, "Notes"));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        EXPECT_TRUE(dialog.is_open());
        ASSERT_TRUE(dialog.select_text(VDlgAddTreeNode::kTypeList, "Averaged"));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  Choose(kAddTreeNode);
  VTreeNode* notes = trial->FindNode("Notes", true);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->GetElementType(), 36u);

  // A trial goes under the root, whatever is selected.
  prompts().expect_dialog(VDlgAddTreeNode::kTemplateId).drive([](plat::dlg::DialogDriver& dialog) {
    EXPECT_TRUE(dialog.set_text(VDlgAddTreeNode::kNameControl, "Walk02"));
    // The first row of the list is the trial type, as the element type 1 checked below shows.
    ASSERT_TRUE(dialog.select(VDlgAddTreeNode::kTypeList, 0));
    EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
  });
  Choose(kAddTreeNode);
  // Stops the test unless there is a second child to read. "Walk02" follows "Walk01", at index 1.
  ASSERT_EQ(root->GetChildCount(), 2);
  EXPECT_EQ(root->GetChild(1)->GetDisplayName(), "Walk02");
  EXPECT_EQ(root->GetChild(1)->GetElementType(), 1u);
}

}  // namespace
}  // namespace databar::test
