// Measurements between markers kept in a template: a person measures a distance and an angle
// between markers picked in the workspace pane of a walk, saves the report as a template with the
// walk as its placeholder, makes a report from it and applies another walk to the placeholder.
// The template's curves then measure the applied walk, at every frame, in the report as it
// stands, after a save in the authoring program and in the viewer.

#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/ui/MessageQueue.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MarkerMeasures.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/tests/TemplateReportFixture.h"

namespace derived_probe_template_measures_test {
namespace {

namespace ui = plat::ui;
using shell::testing::DrawnCurves;
using shell::testing::ExpectMeasuresOf;
using shell::testing::MarkerMotion;

constexpr int kLastFrame = 100;

class DerivedProbeTemplateMeasuresTest : public shell::test::TemplateReportFixture {
 protected:
  // A walk of three markers; C lies the motion's reach from B, so that two walks differ.
  std::string WriteWalk(const std::string& name, const MarkerMotion& motion) {
    return home().write_file("trials/" + name + ".c3d",
                             shell::testing::MarkerTrial(motion, kLastFrame));
  }

  void Measure(VValdrinViewerDoc& report, VTreeNode* trial) {
    shell::testing::MeasureBetweenMarkers(Input(), prompts(), Bar(), report, trial);
  }
};

TEST_F(DerivedProbeTemplateMeasuresTest, TheTemplatesMeasurementsMeasureTheAppliedWalk) {
  StartAuthoringHere();
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ShowUpwards(report->GetFrame()->handle());
  const MarkerMotion first{.reach = 0.3, .rise = 0.3};
  VTreeNode* trial = ImportTrialAt(WriteWalk("first", first));
  ASSERT_NE(trial, nullptr);
  Measure(*report, trial);
  ExpectMeasuresOf(DrawnCurves(*report), first, kLastFrame, "in the walk's report");
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  const MarkerMotion second{.reach = 0.5, .rise = 0.5};
  const std::string walk = WriteWalk("second", second);
  const std::string placeholder = made->GetRoot()->GetChild(0)->GetDisplayName();
  shell::testing::AnswerImportToPlaceholder(prompts(), walk, placeholder);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ui::pump_pending();
  ASSERT_NE(shell::testing::ImportedTrial(walk, std::source_location::current()), nullptr);
  ui::pump_pending();
  ExpectMeasuresOf(DrawnCurves(*made), second, kLastFrame, "with the walk applied");

  const std::string folder = home().path() + "/reports/Run";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoringHere();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  ExpectMeasuresOf(DrawnCurves(*reopened), second, kLastFrame, "in korvath after a save");
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectMeasuresOf(DrawnCurves(*ActiveReport()), second, kLastFrame, "in the viewer");
}

}  // namespace
}  // namespace derived_probe_template_measures_test
