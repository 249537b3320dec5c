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
  // A new report in the authoring program with the trial imported (its file names files that do
  // not come with it when `lacking` is set) and its series of the name shown in a graph, so that
  // the report's clock runs over the trial's frames; the trial, or null.
  VTreeNode* ImportIntoNewReport(const std::string& path, bool lacking, const std::string& shown) {
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(Folder());
    if (report == nullptr) return nullptr;
    VTreeNode* trial = lacking ? testing::ImportTrialLackingFilesThroughMenu(
                                     Input(), prompts(), app_->GetMainFrame()->handle(), path,
                                     std::source_location::current())
                               : ImportTrialAt(path);
    VViewGraph* graph = NewGraphPane(report);
    if (trial == nullptr || graph == nullptr) return nullptr;
    graph->DropData(FindSeries(trial, shown));
    plat::ui::pump_pending();
    return trial;
  }
  // The report saved and opened in the viewer, its data bar shown from the View menu (the viewer
  // starts with it hidden).
  void SaveAndOpenInViewer() {
    ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
    StopProgram();
    StartViewer(Folder());
    ASSERT_NE(ActiveReport(), nullptr);
    ShowUpwards(ActiveReport()->GetFrame()->handle());
    if (!plat::ui::is_window_visible(Bar()->GetCurrentTree()->handle())) {
      ASSERT_TRUE(Command(VMainFrame::kCmdToggleDataBar));
    }
  }
  std::string Folder() const { return home().path() + "/reports/Walk"; }

  // The value box's text for the series of the trial at the frame's time (frame 1 at 0 s): the
  // clock set there, then the series' row chosen in the data bar.
  std::string BoxAt(const std::string& trial_name, const std::string& name, double time) {
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return "no report";
    VTreeNode* trial = report->GetRoot()->FindNode(trial_name, false);
    VDataTimeSeries* series = trial ? FindSeries(trial, name) : nullptr;
    if (series == nullptr) return "no " + name;
    if (!report->GetTimeManager()->SetTime(VDouble(time, VUnitManager::Instance().FindUnit("s"))))
      return "time not set";
    SelectRow(series);
    return Bar()->GetValueBoxText();
  }
};

constexpr const char* kWalk = "CGM24_Walking01.c3d";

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

  const auto expect_boxes = [&](const char* program) {
    SCOPED_TRACE(program);
    for (const char* name : {"LHipPower", "LHipMoment"}) {
      const std::string box = BoxAt(kWalk, name, time(gone));
      EXPECT_EQ(box, frame(gone) + ": ") << name;
    }
    const std::string box = BoxAt(kWalk, "LHipPower", time(held));
    ASSERT_EQ(box.rfind(frame(held) + ": ", 0), 0u) << box;
    const std::string value = box.substr(frame(held).size() + 2);
    EXPECT_NEAR(std::stod(value), watts, 0.0051) << box;  // to the hundredth it shows
    EXPECT_TRUE(value.ends_with(" " + unit)) << box;
    EXPECT_NE(BoxAt(kWalk, "LHipMoment", time(held)), frame(held) + ": ");
  };

  ASSERT_NE(ImportIntoNewReport(path, true, "LHipPower"), nullptr);
  expect_boxes("authoring program");
  SaveAndOpenInViewer();
  expect_boxes("viewer");
}

// A force plate's row reads, after the analogue sample's number, the plate's force in newtons,
// as a marker's reads its position: at the sample where the sample walk's first plate bears most,
// the force the file's channels give there (FX1, FY1 and FZ1 less their mean over the frames
// FORCE_PLATFORM:ZERO names), of the same size whatever way the plate lies.
TEST_F(NoValueTextsTest, APlatesRowReadsItsForceInEitherProgram) {
  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const c3dsample::C3DSampleFile file(path);
  const size_t first = static_cast<size_t>(file.Number("FORCE_PLATFORM:ZERO", 0));
  const size_t last = static_cast<size_t>(file.Number("FORCE_PLATFORM:ZERO", 1));
  ASSERT_LT(first, last);
  const size_t samples = file.SamplesPerFrame();
  double zero[3] = {0, 0, 0};
  for (size_t k = first - 1; k < last; ++k) {
    for (size_t s = 0; s < samples; ++s) {
      for (size_t c = 0; c < 3; ++c)
        zero[c] += file.Analogue(k, s, c) / static_cast<double>((last - first + 1) * samples);
    }
  }
  size_t bearing = 0;
  for (size_t k = 0; k < file.Frames(); ++k) {
    if (std::abs(file.Analogue(k, 0, 2)) > std::abs(file.Analogue(bearing, 0, 2))) bearing = k;
  }
  double squares = 0;
  for (size_t c = 0; c < 3; ++c) squares += std::pow(file.Analogue(bearing, 0, c) - zero[c], 2);
  const double newtons = std::sqrt(squares);
  ASSERT_GT(newtons, 100.0) << "the plate bears the foot";
  // The sample counted from 1 at the file's first frame, as the markers count their frames.
  const std::string sample = std::to_string(bearing * samples + 1) + ": ";

  const auto expect_force = [&](const char* program) {
    SCOPED_TRACE(program);
    const std::string box =
        BoxAt("Eb015pi.c3d", "Forceplate1", static_cast<double>(bearing) / file.PointRate());
    ASSERT_EQ(box.rfind(sample, 0), 0u) << box;
    ASSERT_TRUE(box.ends_with("] N")) << box;
    const size_t open = box.find('[');
    ASSERT_NE(open, std::string::npos) << box;
    double shown = 0;
    for (size_t at = open + 1, c = 0; c < 3; ++c) {
      size_t used = 0;
      shown += std::pow(std::stod(box.substr(at), &used), 2);
      at += used + 1;
    }
    EXPECT_NEAR(std::sqrt(shown), newtons, 0.1) << box;  // to a tenth of a newton
  };
  ASSERT_NE(ImportIntoNewReport(path, false, "RFT1"), nullptr);
  expect_force("authoring program");
  SaveAndOpenInViewer();
  expect_force("viewer");
}

}  // namespace
}  // namespace shell::test
