// The measurements between markers of a trial that is read again: a person measures a distance
// and an angle between markers picked in the workspace pane, changes the trial's file (the
// markers labelled again, a gap filled) and imports it once more into the same report. The
// curves then follow the file as it is now, in the report as it stands and after save and
// reopen, and not the markers the first import read.

#include <gtest/gtest.h>

#include <string>

#include "datamodel/VTreeNode.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "shell/testing/MarkerMeasures.h"
#include "shell/testing/ReportAppFixture.h"

namespace reimported_trial_curves_test {
namespace {

namespace ui = plat::ui;
using shell::testing::DrawnCurves;
using shell::testing::ExpectMeasuresOf;
using shell::testing::MarkerMotion;

constexpr int kLastFrame = 100;

class ReimportedTrialCurvesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  // A trial of three markers; C lies the motion's reach from B, so that the file read again holds
  // C elsewhere.
  std::string WriteTrial(const MarkerMotion& motion) {
    return home().write_file("trials/walk.c3d", shell::testing::MarkerTrial(motion, kLastFrame));
  }

  // The distance from A to C and the angle at B, measured between markers picked in the
  // workspace pane.
  void Measure(VValdrinViewerDoc& report, VTreeNode* trial) {
    shell::testing::MeasureBetweenMarkers(Input(), prompts(),
                                          app_->GetMainFrame()->GetTreeDialogbar(), report, trial);
  }
};

TEST_F(ReimportedTrialCurvesTest, MeasurementsFollowTheTrialReadAgain) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  const MarkerMotion first{.reach = 0.3, .rise = 0.3};
  const std::string path = WriteTrial(first);
  VTreeNode* trial = ImportTrialAt(path);
  ASSERT_NE(trial, nullptr);
  Measure(*report, trial);
  ExpectMeasuresOf(DrawnCurves(*report), first, kLastFrame, "after the first import");

  // C lies farther from B in the file now; the file is imported again into the report.
  const MarkerMotion second{.reach = 0.5, .rise = 0.5};
  WriteTrial(second);
  ASSERT_NE(ImportTrialAt(path), nullptr);
  ui::pump_pending();
  ExpectMeasuresOf(DrawnCurves(*report), second, kLastFrame, "after the trial was read again");

  const std::string folder = report->path_name();
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  app_->close_all_documents();
  ui::pump_pending();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  ExpectMeasuresOf(DrawnCurves(*reopened), second, kLastFrame, "after save and reopen");
}

}  // namespace
}  // namespace reimported_trial_curves_test
