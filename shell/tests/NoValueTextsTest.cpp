// One way to say "no value" in the data bar's value box, in either program: the CGM2.4 walk's
// power and moment at a frame where the file marks them missing (a negative fourth word) read
// nothing after the frame number, never "nan" with a unit; at a frame where the file holds them
// the box reads the file's number. Checked against the file's own bytes, before and after the
// report is saved and opened in the viewer.

#include <gtest/gtest.h>

#include <cmath>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewGraph.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace shell::test {
namespace {

class NoValueTextsTest : public BothProgramsFixture {
 protected:
  // The value box's text for the series of the trial at the frame's time (frame 1 at 0 s): the
  // clock set there, then the series' row chosen in the data bar.
  std::string BoxAt(const std::string& name, double time) {
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return "no report";
    VTreeNode* trial = report->GetRoot()->FindNode("CGM24_Walking01.c3d", false);
    VDataTimeSeries* series = trial ? FindSeries(trial, name) : nullptr;
    if (series == nullptr) return "no " + name;
    if (!report->GetTimeManager()->SetTime(VDouble(time, VUnitManager::Instance().FindUnit("s"))))
      return "time not set";
    SelectRow(series);
    return Bar()->GetValueBoxText();
  }
};

TEST_F(NoValueTextsTest, AMissingPowerOrMomentReadsNothingInEitherProgram) {
  const std::string path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile file(path);
  const int power = file.IndexOf("POINT:LABELS", "LHipPower");
  const int moment = file.IndexOf("POINT:LABELS", "LHipMoment");
  ASSERT_GE(power, 0);
  ASSERT_GE(moment, 0);
  // A stored frame where both are missing, and one where both are there.
  const auto missing = [&](size_t k, int point) {
    return file.Point(k, static_cast<size_t>(point), 3) < 0;
  };
  size_t gone = 0;
  size_t held = 0;
  for (size_t k = 1; k + 1 < file.Frames() && (gone == 0 || held == 0); ++k) {
    if (gone == 0 && missing(k, power) && missing(k, moment)) gone = k;
    if (held == 0 && !missing(k, power) && !missing(k, moment) &&
        std::abs(file.Point(k, static_cast<size_t>(power), 2)) > 0.1)
      held = k;
  }
  ASSERT_GT(gone, 0u);
  ASSERT_GT(held, 0u);
  const auto frame = [&](size_t k) { return std::to_string(file.FirstFrame() + k); };
  const auto time = [&](size_t k) {
    return static_cast<double>(file.FirstFrame() + k - 1) / file.PointRate();
  };
  // The power the file holds (its third coordinate), in the file's power unit.
  const double watts = file.Point(held, static_cast<size_t>(power), 2);
  const std::string unit = file.Text("POINT:POWER_UNITS");

  std::vector<std::string> authored;
  const auto expect_boxes = [&](const char* program) {
    SCOPED_TRACE(program);
    for (const char* name : {"LHipPower", "LHipMoment"}) {
      const std::string box = BoxAt(name, time(gone));
      EXPECT_EQ(box, frame(gone) + ": ") << name;
    }
    const std::string box = BoxAt("LHipPower", time(held));
    ASSERT_EQ(box.rfind(frame(held) + ": ", 0), 0u) << box;
    const std::string value = box.substr(frame(held).size() + 2);
    EXPECT_NEAR(std::stod(value), watts, 0.0051) << box;  // to the hundredth it shows
    EXPECT_TRUE(value.ends_with(" " + unit)) << box;
    EXPECT_NE(BoxAt("LHipMoment", time(held)), frame(held) + ": ");
  };

  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  // The power in a graph: the report's clock runs over the trial's frames.
  VViewGraph* graph = NewGraphPane(report);
  ASSERT_NE(graph, nullptr);
  graph->DropData(FindSeries(trial, "LHipPower"));
  plat::ui::pump_pending();
  expect_boxes("authoring program");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  ShowUpwards(ActiveReport()->GetFrame()->handle());
  // The viewer starts with its data bar hidden: the person shows it from the View menu.
  if (!plat::ui::is_window_visible(Bar()->GetCurrentTree()->handle()))
    ASSERT_TRUE(Command(VMainFrame::kCmdToggleDataBar));
  expect_boxes("viewer");
}

}  // namespace
}  // namespace shell::test
