// Numbers a person derives from a walk's markers, as the data bar's graph commands and the
// workspace's measuring commands show them and the graph pane's Copy writes them out, checked
// against the C3D file's own numbers: the filtered position, velocity and acceleration of a marker
// against the file's positions and their differences over the frames, distances and angles
// between markers against the file's positions worked out by hand, and a gait cycle's angle at
// each percent against the file's angles and gait events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewGraph.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/WorkspaceMarkers.h"
#include "shell/tests/C3DFileEvents.h"
#include "workspace/VViewWorkspace.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ids = resources::ids;

// One line of the graph's copied text: trial, trace name, flag, unit, then the values at points
// spread evenly over the graph's time window, the first at its start and the last at its end.
struct CopiedTrace {
  std::string name;
  std::string unit;
  std::vector<std::optional<double>> values;
  std::vector<double> rounding;  // half a unit of each value's last written decimal
};

std::vector<CopiedTrace> ParseCopied(const std::string& text) {
  std::vector<CopiedTrace> traces;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
      fields.push_back(line.substr(from, tab - from));
      from = tab + 1;
    }
    if (fields.size() < 5 || fields[1].empty()) continue;  // a deviation line has no name
    CopiedTrace trace{fields[1], fields[3], {}, {}};
    for (size_t i = 4; i < fields.size(); ++i) {
      const std::string& field = fields[i];
      const size_t point = field.find('.');
      const size_t decimals = point == std::string::npos ? 0 : field.size() - point - 1;
      trace.rounding.push_back(0.5 * std::pow(10.0, -static_cast<double>(decimals)));
      if (field.empty()) {
        trace.values.emplace_back();
      } else {
        trace.values.emplace_back(std::stod(field));
      }
    }
    traces.push_back(trace);
  }
  return traces;
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FilteredMarkerNumbersTest : public DataBarFixture {
 protected:
  // The data bar's graph commands on a marker: its x coordinate; the filtered x coordinate, its
  // velocity and its acceleration; the length of the filtered velocity.
  static constexpr uint32_t kRawX = 32883;
  static constexpr uint32_t kPositionX = 33105;
  static constexpr uint32_t kVelocityX = 33097;
  static constexpr uint32_t kAccelerationX = 33101;
  static constexpr uint32_t kSpeed = 33100;

  // The trial imported into the active report through the program's file manager.
  VTreeNode* Import(const std::string& path) {
    auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
    return author != nullptr ? author->GetFileManager()->ImportFile(path, {}, false) : nullptr;
  }

  // The copied values against numbers given at each frame of a trial whose first frame lies at
  // `start` s: each copied point stands at its share of the frames, between two of them on the
  // straight line through theirs.
  static void ExpectAtCopiedPoints(const CopiedTrace& trace, const std::vector<double>& expected,
                                   double start, double rate, double absolute) {
    const size_t frames = expected.size();
    const size_t n = trace.values.size();
    ASSERT_GT(n, 2u);
    ASSERT_GT(frames, 2u);
    const double width = static_cast<double>(frames - 1) / rate;
    for (size_t j = 0; j < n; ++j) {
      const double time = start + width * static_cast<double>(j) / static_cast<double>(n - 1);
      const double at = std::clamp((time - start) * rate, 0.0, static_cast<double>(frames - 1));
      const auto k = std::min(static_cast<size_t>(at), frames - 2);
      const double want =
          expected[k] + (at - static_cast<double>(k)) * (expected[k + 1] - expected[k]);
      ASSERT_TRUE(trace.values[j].has_value()) << "point " << j;
      // The samples are single-precision floats.
      EXPECT_NEAR(*trace.values[j], want,
                  absolute + 1e-6 * std::abs(want) + trace.rounding[j] * 1.001)
          << "point " << j << " at " << time << " s";
    }
  }

  // The graph pane's Edit > Copy: the text it puts on the clipboard, with the points and the
  // decimals the options ask for.
  std::string CopiedText(VViewGraph& graph, size_t points = 51) {
    VPreferences& options = VPreferences::Instance();
    options.average_sample_points = static_cast<int32_t>(points);
    options.floating_point_precision = 6;
    PaneCommand(graph, VViewGraph::kCommandCopy);
    options.average_sample_points = 51;
    options.floating_point_precision = 2;
    if (!ui::open_clipboard(plat::kNullHandle)) return {};
    const std::optional<std::string> text = ui::clipboard_text();
    ui::close_clipboard();
    return text.value_or(std::string());
  }
};

// The sample walk recorded from frame 1 and the same walk numbered from frame 101: the right
// foot's marker filtered and differentiated by the data bar's graph commands, written out a point
// a frame. The filtered x coordinate lies near the file's (the GCV spline smooths the file's
// jitter of a few millimetres); the velocity and acceleration are the differences of the filtered
// positions over the frames (central inside, of the second order at the two ends), in metres a
// second and metres a second squared; the speed is the length of the three filtered velocities. A
// wrong unit, a wrong time step or a shift by frames lies far outside each bound.
TEST_F(FilteredMarkerNumbersTest, AMarkersFilteredVelocityAndAccelerationAreThoseOfItsPositions) {
  const std::string sample = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  // The same walk numbered from frame 101: header words 4 and 5 hold the first and last frames.
  std::vector<char> bytes = ReadFile(sample);
  ASSERT_GT(bytes.size(), 512u);
  uint16_t first = 0;
  uint16_t last = 0;
  std::memcpy(&first, bytes.data() + 6, 2);
  std::memcpy(&last, bytes.data() + 8, 2);
  first = static_cast<uint16_t>(first + 100);
  last = static_cast<uint16_t>(last + 100);
  std::memcpy(bytes.data() + 6, &first, 2);
  std::memcpy(bytes.data() + 8, &last, 2);
  const std::string later = home().path() + "/Eb015pi_from101.c3d";
  std::ofstream(later, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  for (const std::string& path : {sample, later}) {
    SCOPED_TRACE(path);
    const c3dsample::C3DSampleFile file(path);
    const int point = file.IndexOf("POINT:LABELS", "RFT1");
    ASSERT_GE(point, 0);
    ASSERT_EQ(file.Text("POINT:UNITS"), "mm");
    const size_t frames = file.Frames();
    const double h = 1.0 / file.PointRate();
    std::vector<double> x;  // the file's x coordinates, mm
    for (size_t k = 0; k < frames; ++k) x.push_back(file.Point(k, static_cast<size_t>(point), 0));

    StartAuthoring();
    VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Filtered");
    ASSERT_NE(graph, nullptr);
    VTreeNode* trial = Import(path);
    ASSERT_NE(trial, nullptr);
    VDataTimeSeries* marker = FindSeries(trial, "RFT1");
    ASSERT_NE(marker, nullptr);
    struct Shown {
      uint32_t command;
      const char* name_holds;
      const char* unit;
    };
    const Shown shown[] = {
        {kRawX, "(X", "mm"},
        {kPositionX, "Position", "mm"},
        {kVelocityX, "Velocity", "m/s"},
        {kVelocityX + 1, "Velocity", "m/s"},
        {kVelocityX + 2, "Velocity", "m/s"},
        {kSpeed, "Velocity", "m/s"},
        {kAccelerationX, "Acceleration", "m/s²"},
    };
    for (const Shown& s : shown) {
      SelectRows({marker});
      BarCommand(s.command);
    }
    ui::pump_pending();
    const std::vector<CopiedTrace> copied = ParseCopied(CopiedText(*graph, frames));
    ASSERT_EQ(copied.size(), std::size(shown));
    std::vector<std::vector<double>> values;
    for (size_t i = 0; i < copied.size(); ++i) {
      SCOPED_TRACE(copied[i].name);
      EXPECT_NE(copied[i].name.find(shown[i].name_holds), std::string::npos);
      EXPECT_EQ(copied[i].unit, shown[i].unit);
      ASSERT_EQ(copied[i].values.size(), frames);
      std::vector<double>& numbers = values.emplace_back();
      for (const std::optional<double>& v : copied[i].values) {
        ASSERT_TRUE(v.has_value());
        numbers.push_back(*v);
      }
    }
    const std::vector<double>& raw = values[0];
    const std::vector<double>& filtered = values[1];  // mm
    const std::vector<double>& velocity = values[2];
    const std::vector<double>& speed = values[5];
    const std::vector<double>& acceleration = values[6];
    const auto range = [](const std::vector<double>& v) {
      const auto [low, high] = std::minmax_element(v.begin(), v.end());
      return *high - *low;
    };
    // The differences at frame k of positions in metres: first and second derivative.
    const auto first_difference = [&](const std::vector<double>& p, size_t k) {
      if (k == 0) return (-3 * p[0] + 4 * p[1] - p[2]) / (2 * h);
      if (k + 1 == p.size()) return (3 * p[k] - 4 * p[k - 1] + p[k - 2]) / (2 * h);
      return (p[k + 1] - p[k - 1]) / (2 * h);
    };
    const auto second_difference = [&](const std::vector<double>& p, size_t k) {
      if (k == 0) return (2 * p[0] - 5 * p[1] + 4 * p[2] - p[3]) / (h * h);
      if (k + 1 == p.size()) return (2 * p[k] - 5 * p[k - 1] + 4 * p[k - 2] - p[k - 3]) / (h * h);
      return (p[k + 1] - 2 * p[k] + p[k - 1]) / (h * h);
    };
    std::vector<double> filtered_m;
    for (double mm : filtered) filtered_m.push_back(mm / 1000);
    const double x_range = range(x);
    const double v_range = range(velocity);
    const double a_range = range(acceleration);
    ASSERT_GT(v_range, 0.5) << "the foot swings";
    for (size_t k = 0; k < frames; ++k) {
      SCOPED_TRACE("frame " + std::to_string(file.FirstFrame() + k));
      EXPECT_NEAR(raw[k], x[k], 1e-3);
      EXPECT_NEAR(filtered[k], x[k], 0.05 * x_range);
      EXPECT_NEAR(velocity[k], first_difference(filtered_m, k), 0.03 * v_range);
      EXPECT_NEAR(acceleration[k], second_difference(filtered_m, k), 0.05 * a_range);
      EXPECT_NEAR(speed[k], std::hypot(values[2][k], values[3][k], values[4][k]), 1e-5);
    }
    StopProgram();
  }
}

// Markers of the sample walk that the cameras lost for a while (a negative fourth word in the
// file): the foot's first and last frames, the pelvis's frames in the middle and to the end. The
// filtered curve has no value before the first frame the file holds or after the last (the copied
// text leaves those places empty), bridges the frames lost between them, and lies near the file's
// numbers at the frames it holds; its velocity is the difference of its positions there. Written
// out a point a frame, a frame beside a lost one keeps its number: a point that its time put a
// rounding step past its frame was read towards the lost neighbour and left empty.
TEST_F(FilteredMarkerNumbersTest, AFilteredMarkerBridgesTheFramesTheFileLostAndEndsWhereItDoes) {
  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const c3dsample::C3DSampleFile file(path);
  const size_t frames = file.Frames();
  const double h = 1.0 / file.PointRate();
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Lost");
  ASSERT_NE(graph, nullptr);
  VTreeNode* trial = Import(path);
  ASSERT_NE(trial, nullptr);
  const char* const names[] = {"LFT1", "PV2"};
  for (const char* name : names) {
    VDataTimeSeries* marker = FindSeries(trial, name);
    ASSERT_NE(marker, nullptr) << name;
    for (uint32_t command : {kRawX, kPositionX, kVelocityX}) {
      SelectRows({marker});
      BarCommand(command);
    }
  }
  ui::pump_pending();
  const std::vector<CopiedTrace> copied = ParseCopied(CopiedText(*graph, frames));
  ASSERT_EQ(copied.size(), 3 * std::size(names));
  for (size_t m = 0; m < std::size(names); ++m) {
    SCOPED_TRACE(names[m]);
    const auto point = static_cast<size_t>(file.IndexOf("POINT:LABELS", names[m]));
    std::vector<bool> held;
    std::vector<double> x;
    for (size_t k = 0; k < frames; ++k) {
      held.push_back(file.Point(k, point, 3) >= 0);
      x.push_back(file.Point(k, point, 0));
    }
    const size_t first_held =
        static_cast<size_t>(std::find(held.begin(), held.end(), true) - held.begin());
    const size_t last_held =
        frames - 1 -
        static_cast<size_t>(std::find(held.rbegin(), held.rend(), true) - held.rbegin());
    ASSERT_LT(first_held, last_held);
    ASSERT_TRUE(first_held > 0 || last_held + 1 < frames) << "the file loses the marker";
    const CopiedTrace& raw = copied[3 * m];
    const CopiedTrace& filtered = copied[3 * m + 1];
    const CopiedTrace& velocity = copied[3 * m + 2];
    ASSERT_EQ(raw.values.size(), frames);
    ASSERT_EQ(filtered.values.size(), frames);
    ASSERT_EQ(velocity.values.size(), frames);
    double low = 1e300, high = -1e300;
    for (size_t k = 0; k < frames; ++k) {
      if (!held[k]) continue;
      low = std::min(low, x[k]);
      high = std::max(high, x[k]);
    }
    // Where each curve has a number: the file's where it holds one, the filtered ones from the
    // first frame held to the last.
    for (size_t k = 0; k < frames; ++k) {
      SCOPED_TRACE("frame " + std::to_string(file.FirstFrame() + k));
      const bool spanned = first_held <= k && k <= last_held;
      EXPECT_EQ(raw.values[k].has_value(), held[k]);
      EXPECT_EQ(filtered.values[k].has_value(), spanned);
      EXPECT_EQ(velocity.values[k].has_value(), spanned);
    }
    if (HasFailure()) return;
    for (size_t k = first_held; k <= last_held; ++k) {
      SCOPED_TRACE("frame " + std::to_string(file.FirstFrame() + k));
      if (held[k]) {
        EXPECT_NEAR(*raw.values[k], x[k], 1e-3);
        EXPECT_NEAR(*filtered.values[k], x[k], 0.05 * (high - low));
      } else {
        // Lost between held frames: bridged within the range of the numbers held.
        EXPECT_GT(*filtered.values[k], low - 0.05 * (high - low));
        EXPECT_LT(*filtered.values[k], high + 0.05 * (high - low));
      }
      if (k > first_held && k < last_held) {
        const double difference =
            (*filtered.values[k + 1] - *filtered.values[k - 1]) / 1000 / (2 * h);
        EXPECT_NEAR(*velocity.values[k], difference, 0.02);  // m/s
      }
    }
  }
}

// The workspace's measurements between picked markers of the sample walk, as the graph pane's
// Copy writes them out, against the file's positions: the distance of the right foot's marker
// from the origin and from the knee's, the angle at the shank's marker between the foot's and the
// knee's, in space and in each coordinate plane (degrees).
TEST_F(FilteredMarkerNumbersTest, TheWorkspacesMeasurementsAreThoseOfTheFilesPositions) {
  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const c3dsample::C3DSampleFile file(path);
  const size_t frames = file.Frames();
  const double rate = file.PointRate();
  const auto at = [&](const char* name, size_t k) {
    const auto p = static_cast<size_t>(file.IndexOf("POINT:LABELS", name));
    return std::vector<double>{file.Point(k, p, 0), file.Point(k, p, 1), file.Point(k, p, 2)};
  };
  for (const char* name : {"RFT1", "RSK1", "RSK3"})
    ASSERT_GE(file.IndexOf("POINT:LABELS", name), 0);
  // The angle at b between the lines to a and to c, in degrees, with coordinate `flat` set to 0
  // (none for -1).
  const auto angle = [&](size_t k, int flat) {
    std::vector<double> a = at("RFT1", k), b = at("RSK1", k), c = at("RSK3", k);
    double dot = 0, aa = 0, cc = 0;
    for (int i = 0; i < 3; ++i) {
      if (i == flat) continue;
      dot += (a[i] - b[i]) * (c[i] - b[i]);
      aa += (a[i] - b[i]) * (a[i] - b[i]);
      cc += (c[i] - b[i]) * (c[i] - b[i]);
    }
    return std::acos(dot / std::sqrt(aa * cc)) * 180.0 / M_PI;
  };
  std::vector<double> from_origin, between, in_space, in_xy, in_xz, in_yz;
  for (size_t k = 0; k < frames; ++k) {
    const std::vector<double> foot = at("RFT1", k), knee = at("RSK3", k);
    from_origin.push_back(std::hypot(foot[0], foot[1], foot[2]));
    between.push_back(std::hypot(foot[0] - knee[0], foot[1] - knee[1], foot[2] - knee[2]));
    in_space.push_back(angle(k, -1));
    in_xy.push_back(angle(k, 2));
    in_xz.push_back(angle(k, 1));
    in_yz.push_back(angle(k, 0));
  }

  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Measured");
  ASSERT_NE(graph, nullptr);
  VTreeNode* trial = Import(path);
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* foot = FindSeries(trial, "RFT1");
  VDataTimeSeries* shank = FindSeries(trial, "RSK1");
  VDataTimeSeries* knee = FindSeries(trial, "RSK3");
  ASSERT_TRUE(foot != nullptr && shank != nullptr && knee != nullptr);
  SelectRows({foot, shank, knee});
  BarCommand(VData::kCommandShowObject);
  VViewWorkspace* workspace = nullptr;
  for (plat::fw::View* view : ActiveReport()->views()) {
    if (auto* found = dynamic_cast<VViewWorkspace*>(view)) workspace = found;
  }
  ASSERT_NE(workspace, nullptr);
  const std::map<VData*, plat::Point> shown = shell::testing::MarkerPoints(Input(), *workspace, 3);
  ASSERT_EQ(shown.size(), 3u) << "the three markers show apart in the pane";
  // The markers picked in order (a click, then Ctrl and a click), and the command chosen from the
  // menu a right click opens.
  const auto measure = [&](std::initializer_list<VData*> picked, uint32_t command) {
    bool first_pick = true;
    for (VData* marker : picked) {
      if (first_pick) {
        Input().click(workspace->handle(), shown.at(marker));
      } else {
        Input().click_with(ui::vk::kControl, workspace->handle(), shown.at(marker));
      }
      first_pick = false;
    }
    ASSERT_EQ(workspace->GetSelection().size(), picked.size());
    shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2}, command);
    ui::pump_pending();
  };
  measure({foot}, ids::kWorkspaceDistanceFromOrigin);
  measure({foot, knee}, ids::kWorkspaceDistanceBetween);
  measure({foot, shank, knee}, ids::kWorkspaceAngleBetween);
  measure({foot, shank, knee}, ids::kWorkspaceProjectedAngles);

  struct Expected {
    const std::vector<double>* numbers;
    const char* unit;
  };
  const Expected expected[] = {{&from_origin, "mm"}, {&between, "mm"}, {&in_space, "deg"},
                               {&in_xy, "deg"},      {&in_xz, "deg"},  {&in_yz, "deg"}};
  // Written out a point a frame, and at the points a person's options ask for by default, which
  // fall between frames: there the straight line between the frames' numbers.
  for (size_t points : {frames, size_t{51}}) {
    SCOPED_TRACE(points);
    const std::vector<CopiedTrace> copied = ParseCopied(CopiedText(*graph, points));
    ASSERT_EQ(copied.size(), std::size(expected));
    for (size_t i = 0; i < copied.size(); ++i) {
      SCOPED_TRACE(copied[i].name);
      EXPECT_EQ(copied[i].unit, expected[i].unit);
      // An angle of positions held as floats lies within a thousandth of a degree.
      ExpectAtCopiedPoints(copied[i], *expected[i].numbers, 0.0, rate,
                           expected[i].unit == std::string("deg") ? 1e-3 : 0.0);
    }
  }
}

// A graph of the CGM2.4 walk, whose file holds gait events, draws the first gait cycle over 0 to
// 100 percent: the knee's flexion of each side, written out at every percent, is the file's angle
// at that share of the side's first cycle, from its first foot strike in the file's events to its
// second, read between the frames on the straight line through theirs.
TEST_F(FilteredMarkerNumbersTest, ACyclesAngleAtEachPercentIsTheFilesAtThatShareOfTheCycle) {
  const std::string path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile file(path);
  ASSERT_EQ(file.Text("POINT:ANGLE_UNITS"), "deg");
  const double rate = file.PointRate();
  const double start = static_cast<double>(file.FirstFrame() - 1) / rate;
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Cycle");
  ASSERT_NE(graph, nullptr);
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* left = FindSeries(trial, "LKneeAngles");
  ASSERT_NE(left, nullptr);
  // The left knee's flexion; the graph shows the right knee's beside it.
  SelectRows({left});
  BarCommand(kRawX);
  ui::pump_pending();
  const std::vector<CopiedTrace> copied = ParseCopied(CopiedText(*graph, 101));
  ASSERT_EQ(copied.size(), 2u);
  struct Side {
    const char* context;
    const char* angles;
  };
  const Side sides[] = {{"Left", "LKneeAngles"}, {"Right", "RKneeAngles"}};
  for (size_t i = 0; i < std::size(sides); ++i) {
    SCOPED_TRACE(sides[i].context);
    const CopiedTrace& trace = copied[i];
    EXPECT_NE(trace.name.find(sides[i].angles), std::string::npos) << trace.name;
    EXPECT_EQ(trace.unit, "deg");
    const std::vector<double> strikes =
        shell::test::FileEventTimes(file, sides[i].context, "Foot Strike");
    ASSERT_GE(strikes.size(), 2u);
    const auto point = static_cast<size_t>(file.IndexOf("POINT:LABELS", sides[i].angles));
    ASSERT_EQ(trace.values.size(), 101u);
    for (size_t percent = 0; percent <= 100; ++percent) {
      const double time =
          strikes[0] + (strikes[1] - strikes[0]) * static_cast<double>(percent) / 100;
      const double at = (time - start) * rate;
      const auto k = static_cast<size_t>(at);
      const double a = file.Point(k, point, 0);
      const double b = file.Point(k + 1, point, 0);
      const double want = a + (at - static_cast<double>(k)) * (b - a);
      ASSERT_TRUE(trace.values[percent].has_value()) << percent << " %";
      EXPECT_NEAR(*trace.values[percent], want, 1e-4 + trace.rounding[percent]) << percent << " %";
    }
  }
}

}  // namespace
}  // namespace databar::test
