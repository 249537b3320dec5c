// The filtered curves and envelopes a person makes from a trial in the running authoring program:
// a synthetic trial is imported through Data > Import File, a row selected in the data bar and a
// command of its menu chosen ("Components", "Filtered", "Enveloped Graph"); every frame the graph
// pane then draws is compared with the closed form of the motion the trial was written from.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "derived/tests/program/NewCurves.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnit.h"

namespace filtered_curves_test {
namespace {

namespace ui = plat::ui;

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 100.0f;
// The marker runs on a circle of radius 0.2 m in the floor's plane, 0.1 m high, half a turn a
// second; t counts from the trial's first frame.
constexpr double kRadius = 0.2;
constexpr double kOmega = kPi;

// The commands of a marker row's menu.
constexpr uint32_t kComponentX = 32883;
constexpr uint32_t kPositionX = 33105;
constexpr uint32_t kPositionY = 33106;
constexpr uint32_t kVelocityX = 33097;
constexpr uint32_t kVelocityZ = 33099;
constexpr uint32_t kSpeed = 33100;
constexpr uint32_t kAccelerationY = 33102;
constexpr uint32_t kAccelerationMagnitude = 33104;
// An analogue channel row's.
constexpr uint32_t kGraphVariable = 32786;
constexpr uint32_t kEnvelopedGraph = 33031;

class FilteredCurvesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  // Two seconds at 100 frames a second, the first frame numbered `first`: marker "CIRC" on the
  // circle, missing (a negative residual) in the frames of the gaps (inclusive, counted from 0).
  std::string WriteCircle(const std::string& name, uint16_t first,
                          const std::vector<std::pair<int, int>>& gaps = {}) {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.frameRate = kRate;
    w.firstFrame = first;
    w.AddGroup("POINT");
    w.AddInts("POINT", "USED", {1});
    w.AddFloats("POINT", "RATE", {kRate});
    w.AddStrings("POINT", "LABELS", {"CIRC"});
    w.AddStrings("POINT", "UNITS", {"mm"});
    for (int f = 0; f <= 200; ++f) {
      bool missing = false;
      for (const auto& [from, to] : gaps) missing = missing || (f >= from && f <= to);
      if (missing) {
        w.AddFrame({{0.0f, 0.0f, 0.0f, -1}});
        continue;
      }
      const double t = f / static_cast<double>(kRate);
      w.AddFrame({{static_cast<float>(1000.0 * kRadius * std::cos(kOmega * t)),
                   static_cast<float>(1000.0 * kRadius * std::sin(kOmega * t)), 100.0f, 0}});
    }
    return home().write_file("trials/" + name + ".c3d", w.Write());
  }

  // The rows selected in the data bar and the command chosen from their menu; the traces the
  // graph panes then draw that were not drawn before.
  std::vector<VVisualGraphTrace*> CurvesFromRows(
      const std::vector<VData*>& rows, uint32_t command,
      std::source_location where = std::source_location::current()) {
    return derived_program_test::NewCurvesFromRows(
        Input(), prompts(), *app_->GetMainFrame()->GetTreeDialogbar(), seen_, rows, command, where);
  }

  // The curve the command draws for the row, with the time of each of its samples counted from
  // the first sample: one sample per frame of the row.
  struct Curve {
    std::vector<double> values;
    double rate = 0.0;
    std::string label;
    std::string unit;
    const VUnit* axis = nullptr;
  };
  Curve CurveOf(VData* row, uint32_t command,
                std::source_location where = std::source_location::current()) {
    const std::vector<VVisualGraphTrace*> traces = CurvesFromRows({row}, command, where);
    if (traces.size() != 1) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "command " << command << " drew " << traces.size() << " curves";
      return {};
    }
    const VVisualGraphTrace& trace = *traces[0];
    const VUnit* unit = trace.GetValueRange().GetUnit();
    return {trace.GetSamples().GetValues(), trace.GetSamples().GetRate(), trace.GetName(),
            unit ? unit->GetSymbol() : std::string(), unit};
  }

  std::set<VVisualGraphTrace*> seen_;
};

// Position, velocity and acceleration of the circling marker through "Components" and
// "Filtered", at every frame the pane draws, the first and last included: in metres and seconds,
// at the right time although the trial's first frame is not its frame 1.
TEST_F(FilteredCurvesTest, FilteredCurvesOfAMarkerOnACircleAreItsMotionAtEveryFrame) {
  ASSERT_NE(NewReport("Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(WriteCircle("circle", 11));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = shell::testing::FindSeries(trial, "CIRC");
  ASSERT_NE(marker, nullptr);

  const double r = kRadius;
  const double w = kOmega;
  // The spline's ends are natural: its higher derivatives vanish there, so that the
  // acceleration bends a little away from the motion in the first and last frames.
  struct Case {
    uint32_t command;
    std::string label;
    std::function<double(double)> expected;
    double tolerance;      // frames 10 to 190
    double end_tolerance;  // the ten frames at each end
    std::string unit;      // of the value axis
  };
  const Case cases[] = {
      {kComponentX, "CIRC(X)", [&](double t) { return r * std::cos(w * t); }, 1e-6, 1e-6, "mm"},
      {kPositionX, "CIRC(Position X)", [&](double t) { return r * std::cos(w * t); }, 1e-6, 1e-6,
       "mm"},
      {kPositionY, "CIRC(Position Y)", [&](double t) { return r * std::sin(w * t); }, 1e-6, 1e-6,
       "mm"},
      {kVelocityX, "CIRC(Velocity X)", [&](double t) { return -r * w * std::sin(w * t); }, 1e-5,
       1e-4, "m/s"},
      {kVelocityZ, "CIRC(Velocity Z)", [](double) { return 0.0; }, 1e-9, 1e-9, "m/s"},
      {kSpeed, "CIRC(Velocity Magnitude)", [&](double) { return r * w; }, 1e-5, 1e-3, "m/s"},
      {kAccelerationY, "CIRC(Acceleration Y)",
       [&](double t) { return -r * w * w * std::sin(w * t); }, 2e-3, 0.05, "m/s\xC2\xB2"},
      {kAccelerationMagnitude, "CIRC(Acceleration Magnitude)", [&](double) { return r * w * w; },
       2e-3, 0.05, "m/s\xC2\xB2"},
  };
  for (const Case& c : cases) {
    const Curve curve = CurveOf(marker, c.command);
    ASSERT_EQ(curve.values.size(), 201u) << c.label;
    EXPECT_EQ(curve.label, c.label);
    EXPECT_EQ(curve.unit, c.unit) << c.label;
    EXPECT_NEAR(curve.rate, 100.0, 1e-3) << c.label;
    for (size_t i = 0; i < curve.values.size(); ++i) {
      const double t = static_cast<double>(i) / 100.0;
      const bool end = i < 10 || i > 190;
      ASSERT_NEAR(curve.values[i], c.expected(t), end ? c.end_tolerance : c.tolerance)
          << c.label << " at frame " << i;
    }
  }
}

// Two markers chosen together for one "Filtered" command, each of its own size and start: each
// curve is its own marker's motion, at every frame it has.
TEST_F(FilteredCurvesTest, MarkersFilteredTogetherEachDrawTheirOwnMotion) {
  // CIRC on the circle from frame 0; WAVE from frame 40 on, swinging 50 mm along x once a second.
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.frameRate = kRate;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {2});
  w.AddFloats("POINT", "RATE", {kRate});
  w.AddStrings("POINT", "LABELS", {"CIRC", "WAVE"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  auto wave = [](double t) { return 0.05 * std::sin(2.0 * kPi * t); };
  for (int f = 0; f <= 200; ++f) {
    const double t = f / static_cast<double>(kRate);
    w.AddFrame({{static_cast<float>(1000.0 * kRadius * std::cos(kOmega * t)),
                 static_cast<float>(1000.0 * kRadius * std::sin(kOmega * t)), 100.0f, 0},
                {static_cast<float>(1000.0 * wave(t)), 300.0f, 100.0f,
                 f < 40 ? int16_t{-1} : int16_t{0}}});
  }
  ASSERT_NE(NewReport("Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(home().write_file("trials/two.c3d", w.Write()));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* circle = shell::testing::FindSeries(trial, "CIRC");
  VDataTimeSeries* swing = shell::testing::FindSeries(trial, "WAVE");
  ASSERT_NE(circle, nullptr);
  ASSERT_NE(swing, nullptr);

  for (uint32_t command : {kPositionX, kVelocityX}) {
    SCOPED_TRACE(command);
    const std::vector<VVisualGraphTrace*> traces = CurvesFromRows({circle, swing}, command);
    ASSERT_EQ(traces.size(), 2u);
    for (const VVisualGraphTrace* trace : traces) {
      const bool is_circle = trace->GetName().find("CIRC") != std::string::npos;
      SCOPED_TRACE(trace->GetName());
      const std::vector<double>& values = trace->GetSamples().GetValues();
      ASSERT_EQ(values.size(), 201u);
      for (size_t i = 0; i < values.size(); ++i) {
        const double t = static_cast<double>(i) / 100.0;
        if (!is_circle && i < 40) {
          ASSERT_TRUE(std::isnan(values[i])) << "frame " << i;
          continue;
        }
        const bool end = i < 10 || i > 190 || (!is_circle && i < 50);
        double expected = 0.0;
        if (command == kPositionX) {
          expected = is_circle ? kRadius * std::cos(kOmega * t) : wave(t);
        } else {
          expected = is_circle ? -kRadius * kOmega * std::sin(kOmega * t)
                               : 0.05 * 2.0 * kPi * std::cos(2.0 * kPi * t);
        }
        ASSERT_NEAR(values[i], expected, command == kPositionX ? 1e-5 : (end ? 1e-2 : 1e-4))
            << "frame " << i;
      }
    }
  }
}

// With the preference "Use GCV Filter" off, "Filtered" smooths to the noise the preference "MSE
// parameter" gives (20: a variance of 0.02 square millimetres for markers in millimetres, 0.02
// square degrees for angles in degrees): the curve keeps to the motion of a clean marker
// instead of cutting its corners by centimetres.
TEST_F(FilteredCurvesTest, TheMseFilterSmoothsToTheNoiseOfTheChannelsOwnUnit) {
  VPreferences::Instance().use_gcv_filter = 0;
  ASSERT_EQ(VPreferences::Instance().mse_parameter, 20);
  ASSERT_NE(NewReport("Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(WriteCircle("circle", 1));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = shell::testing::FindSeries(trial, "CIRC");
  ASSERT_NE(marker, nullptr);

  const Curve x = CurveOf(marker, kPositionX);
  const Curve speed = CurveOf(marker, kSpeed);
  ASSERT_EQ(x.values.size(), 201u);
  ASSERT_EQ(speed.values.size(), 201u);
  for (size_t i = 0; i < 201; ++i) {
    const double t = static_cast<double>(i) / 100.0;
    // Within half a millimetre of the circle, and within 1 % of its speed away from the ends.
    ASSERT_NEAR(x.values[i], kRadius * std::cos(kOmega * t), 5e-4) << "frame " << i;
    if (i >= 10 && i <= 190) {
      ASSERT_NEAR(speed.values[i], kRadius * kOmega, 0.01 * kRadius * kOmega) << "frame " << i;
    }
  }
}

// A joint angle of the trial (POINT:ANGLES, in degrees) swinging 30 degrees either way once a
// second, through "Filtered": the angle and its angular velocity are held in radians and radians
// per second; the angle's axis shows degrees, the velocity's radians per second, each converting
// the numbers as its label says.
TEST_F(FilteredCurvesTest, FilteredJointAnglesAreInRadiansShownAsDegrees) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.frameRate = kRate;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {1});
  w.AddFloats("POINT", "RATE", {kRate});
  w.AddStrings("POINT", "LABELS", {"LKneeAngles"});
  w.AddStrings("POINT", "ANGLES", {"LKneeAngles"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  constexpr double kSwing = 30.0 * kPi / 180.0;
  for (int f = 0; f <= 200; ++f) {
    const double t = f / static_cast<double>(kRate);
    w.AddFrame({{static_cast<float>(30.0 * std::sin(2.0 * kPi * t)), 0.0f, 0.0f, 0}});
  }
  ASSERT_NE(NewReport("Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(home().write_file("trials/knee.c3d", w.Write()));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* knee = shell::testing::FindSeries(trial, "LKneeAngles");
  ASSERT_NE(knee, nullptr);

  const Curve angle = CurveOf(knee, kPositionX);
  const Curve velocity = CurveOf(knee, kVelocityX);
  ASSERT_EQ(angle.values.size(), 201u);
  ASSERT_EQ(velocity.values.size(), 201u);
  for (size_t i = 0; i < 201; ++i) {
    const double t = static_cast<double>(i) / 100.0;
    ASSERT_NEAR(angle.values[i], kSwing * std::sin(2.0 * kPi * t), 1e-6) << "frame " << i;
    ASSERT_NEAR(velocity.values[i], kSwing * 2.0 * kPi * std::cos(2.0 * kPi * t), 5e-3)
        << "frame " << i;
  }
  ASSERT_NE(angle.axis, nullptr);
  ASSERT_NE(velocity.axis, nullptr);
  EXPECT_EQ(angle.unit, "deg");
  EXPECT_NEAR(angle.axis->FromBase(kPi), 180.0, 1e-9);
  EXPECT_EQ(velocity.unit, "rad/s");
  EXPECT_NEAR(velocity.axis->FromBase(kPi), kPi, 1e-12);
}

// A marker missing at the start, in the middle and at the end of the trial: its own curve draws
// nothing where it has no value; the filtered curve draws nothing before its first and after its
// last frame, and bridges the gap between them with the motion.
TEST_F(FilteredCurvesTest, GapsAreNotDrawnAsValuesAndTheFilterBridgesOnlyInnerOnes) {
  ASSERT_NE(NewReport("Walk"), nullptr);
  const std::vector<std::pair<int, int>> gaps = {{0, 4}, {100, 104}, {196, 200}};
  VTreeNode* trial = ImportTrialAt(WriteCircle("gaps", 1, gaps));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = shell::testing::FindSeries(trial, "CIRC");
  ASSERT_NE(marker, nullptr);
  auto in_gap = [&](size_t i) {
    for (const auto& [from, to] : gaps) {
      if (static_cast<int>(i) >= from && static_cast<int>(i) <= to) return true;
    }
    return false;
  };

  const Curve own = CurveOf(marker, kComponentX);
  const Curve filtered = CurveOf(marker, kPositionX);
  const Curve speed = CurveOf(marker, kSpeed);
  ASSERT_EQ(own.values.size(), 201u);
  ASSERT_EQ(filtered.values.size(), 201u);
  ASSERT_EQ(speed.values.size(), 201u);
  for (size_t i = 0; i < 201; ++i) {
    const double t = static_cast<double>(i) / 100.0;
    EXPECT_EQ(std::isnan(own.values[i]), in_gap(i)) << "frame " << i;
    const bool outside = i < 5 || i > 195;
    EXPECT_EQ(std::isnan(filtered.values[i]), outside) << "frame " << i;
    EXPECT_EQ(std::isnan(speed.values[i]), outside) << "frame " << i;
    if (outside) continue;
    EXPECT_NEAR(filtered.values[i], kRadius * std::cos(kOmega * t), 1e-5) << "frame " << i;
    EXPECT_NEAR(speed.values[i], kRadius * kOmega, 1e-3) << "frame " << i;
  }
}

// A trial's head with one still marker and one EMG channel (EMG1, volts) at 1000 samples a
// second, ten to each marker frame; the test adds the frames.
c3dtest::C3DTestWriter EmgTrial() {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.frameRate = kRate;
  w.analogSamplesPerFrame = 10;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {1});
  w.AddFloats("POINT", "RATE", {kRate});
  w.AddStrings("POINT", "LABELS", {"CIRC"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {1});
  w.AddFloats("ANALOG", "RATE", {1000.0f});
  w.AddStrings("ANALOG", "LABELS", {"EMG1"});
  w.AddStrings("ANALOG", "UNITS", {"V"});
  return w;
}

// An EMG channel at 1000 samples a second, ten to each marker frame: a 50 Hz oscillation whose
// amplitude swells and fades once a second. Its "Enveloped Graph" follows the amplitude at the
// right time; only the window's width at each end of the trial bends away from it.
TEST_F(FilteredCurvesTest, TheEnvelopeOfAnEmgChannelFollowsItsAmplitude) {
  c3dtest::C3DTestWriter w = EmgTrial();
  auto amplitude = [](double t) { return 1.0 + 0.5 * std::sin(2.0 * kPi * t); };
  for (int f = 0; f <= 200; ++f) {
    std::vector<float> analog;
    for (int k = 0; k < 10; ++k) {
      const double t = (f * 10 + k) / 1000.0;
      analog.push_back(static_cast<float>(amplitude(t) * std::sin(2.0 * kPi * 50.0 * t)));
    }
    w.AddFrame({{0.0f, 0.0f, 0.0f, 0}}, analog);
  }
  ASSERT_NE(NewReport("Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(home().write_file("trials/emg.c3d", w.Write()));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* emg = shell::testing::FindSeries(trial, "EMG1");
  ASSERT_NE(emg, nullptr);

  const Curve envelope = CurveOf(emg, kEnvelopedGraph);
  ASSERT_EQ(envelope.values.size(), 2001u);
  EXPECT_NEAR(envelope.rate, 1000.0, 1e-2);
  // The window is 25 ms each side (the preferences' "Envelope Parameter").
  constexpr size_t kWindow = 25;
  for (size_t i = 0; i < envelope.values.size(); ++i) {
    const double t = static_cast<double>(i) / 1000.0;
    const bool end = i < 2 * kWindow || i + 2 * kWindow >= envelope.values.size();
    ASSERT_NEAR(envelope.values[i], amplitude(t), end ? 0.08 : 0.005) << "sample " << i;
  }
}

// An EMG channel whose samples are missing for a tenth of a second in the middle of the trial:
// its "Enveloped Graph" draws nothing there, as its own curve ("Graph Variable") does, and the
// amplitude on either side.
TEST_F(FilteredCurvesTest, TheEnvelopeDrawsNothingWhereTheChannelHasNoSamples) {
  c3dtest::C3DTestWriter w = EmgTrial();
  // Missing from frame 100 to frame 109: samples 1000 to 1099 of the trial.
  auto missing = [](int f) { return f >= 100 && f < 110; };
  for (int f = 0; f <= 200; ++f) {
    std::vector<float> analog;
    for (int k = 0; k < 10; ++k) {
      const double t = (f * 10 + k) / 1000.0;
      analog.push_back(missing(f) ? std::nanf("")
                                  : static_cast<float>(0.8 * std::sin(2.0 * kPi * 50.0 * t)));
    }
    w.AddFrame({{0.0f, 0.0f, 0.0f, 0}}, analog);
  }
  ASSERT_NE(NewReport("Walk"), nullptr);
  VTreeNode* trial = ImportTrialAt(home().write_file("trials/dropout.c3d", w.Write()));
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* emg = shell::testing::FindSeries(trial, "EMG1");
  ASSERT_NE(emg, nullptr);

  const Curve own = CurveOf(emg, kGraphVariable);
  const Curve envelope = CurveOf(emg, kEnvelopedGraph);
  ASSERT_EQ(own.values.size(), 2001u);
  ASSERT_EQ(envelope.values.size(), 2001u);
  for (size_t i = 0; i < envelope.values.size(); ++i) {
    const bool gap = missing(static_cast<int>(i / 10));
    ASSERT_EQ(std::isnan(own.values[i]), gap) << "sample " << i;
    ASSERT_EQ(std::isnan(envelope.values[i]), gap) << "sample " << i;
    // Away from the ends and the gap the envelope is the amplitude.
    if (i >= 50 && i + 50 < envelope.values.size() && (i + 50 < 1000 || i >= 1100 + 50)) {
      ASSERT_NEAR(envelope.values[i], 0.8, 1e-3) << "sample " << i;
    }
  }
}

}  // namespace
}  // namespace filtered_curves_test
