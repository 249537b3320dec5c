// "Properties" of an Analysis folder: the gait-cycle parameter options of the preferences, shown
// with the stored settings; OK keeps them past a restart, Cancel changes nothing.

#include <gtest/gtest.h>

#include <string>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgTemporalParamsProcOptions.h"
#include "prefs/store/VPreferences.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace databar::test {
namespace {

using Options = VDlgTemporalParamsProcOptions;

class TemporalOptionsTest : public DataBarFixture {
 protected:
  // The person chooses "Properties" in the folder's menu.
  void ExpectPropertiesChosen() {
    prompts()
        .expect_popup_menu()
        .with_item(VTreeNode::kCommandProperties)
        .choose(VTreeNode::kCommandProperties);
  }
  // Opens the Analysis folder's menu in the data bar.
  void OpenMenu(VTreeNode* analysis) {
    VTreeDialogbar* bar = Bar();
    ASSERT_TRUE(bar->SelectNode(analysis));
    plat::ui::set_focus(bar->GetCurrentTree()->handle());
    bar->ShowContextMenu(bar->GetCurrentTree()->handle(), {5, 5});
    plat::ui::pump_pending();
  }
};

TEST_F(TemporalOptionsTest, AnalysisPropertiesEditTheTemporalSettings) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VRef<VTreeNode> trial = MakeRef<VTreeNode>(1u);
  trial->SetName("Walk01");
  VRef<VTreeNode> analysis = MakeRef<VTreeNode>(5u);
  analysis->SetName("Analysis");
  trial->AddChild(analysis.get(), true);
  report->GetRoot()->AddChild(trial.get(), true);
  Bar()->UpdateSource(report, nullptr, true);

  VPreferences& preferences = VPreferences::Instance();
  preferences.cadence_unit = "furlongs";
  ExpectPropertiesChosen();
  prompts()
      .expect_dialog(Options::kTemplateId)
      .with_caption("Gait Cycle Parameter Generation Options")
      .drive([&preferences](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(Options::kLeftMarkerControl), preferences.left_foot_marker);
        EXPECT_EQ(dialog.text(Options::kStepTimeControl), preferences.step_time_unit);
        // A stored unit the list does not hold shows no choice.
        EXPECT_EQ(dialog.selection(Options::kCadenceControl), -1);
        EXPECT_TRUE(dialog.set_text(Options::kLeftMarkerControl, "LHEE"));
        EXPECT_TRUE(dialog.select_text(Options::kSpeedControl, "cm/s"));
        EXPECT_TRUE(dialog.set_check(Options::kDisplayUnitsControl, false));
      })
      .answer(plat::dlg::kIdOk);
  OpenMenu(analysis.get());
  EXPECT_EQ(preferences.left_foot_marker, "LHEE");
  EXPECT_EQ(preferences.speed_unit, "cm/s");
  EXPECT_EQ(preferences.cadence_unit, "") << "no choice comes back empty";
  EXPECT_EQ(preferences.display_units, 0);

  ExpectPropertiesChosen();
  prompts()
      .expect_dialog(Options::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(Options::kLeftMarkerControl, "LTOE"));
      })
      .answer(plat::dlg::kIdCancel);
  OpenMenu(analysis.get());
  EXPECT_EQ(preferences.left_foot_marker, "LHEE");

  // What OK kept is what the next run reads.
  VPreferences::DeleteInstance();
  EXPECT_EQ(VPreferences::Instance().left_foot_marker, "LHEE");
  EXPECT_EQ(VPreferences::Instance().speed_unit, "cm/s");
  EXPECT_EQ(VPreferences::Instance().display_units, 0);
}

}  // namespace
}  // namespace databar::test
