// The measurements between markers of a trial that is read again: a person measures a distance
// and an angle between markers picked in the workspace pane, changes the trial's file (the
// markers labelled again, a gap filled) and imports it once more into the same report. The
// curves then follow the file as it is now, in the report as it stands and after save and
// reopen, and not the markers the first import read.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/tests/C3DTestWriter.h"
#include "graphview/VViewGraph.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/testing/WorkspaceMarkers.h"
#include "workspace/VViewWorkspace.h"

namespace reimported_trial_curves_test {
namespace {

namespace ui = plat::ui;
namespace ids = resources::ids;

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 100.0f;
constexpr int kLastFrame = 100;

struct Point3 {
  double x, y, z;
};

// A trial of three markers in metres; `reach` is how far C lies from B, so that the file read
// again holds C elsewhere.
struct Motion {
  double reach;
  Point3 A(double) const { return {0.4, 0.1, 0.1}; }
  Point3 B(double) const { return {0.0, 0.0, 0.1}; }
  Point3 C(double t) const {
    const double opening = 1.0 + 0.5 * std::sin(kPi * t);
    return {reach * std::cos(opening), reach * std::sin(opening), 0.1 + reach};
  }
  double Distance(double t) const {
    const Point3 a = A(t), c = C(t);
    return std::sqrt((a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y) +
                     (a.z - c.z) * (a.z - c.z));
  }
  double AngleAtB(double t) const {
    const Point3 a = A(t), b = B(t), c = C(t);
    const double u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    const double w[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double cx = u[1] * w[2] - u[2] * w[1], cy = u[2] * w[0] - u[0] * w[2],
                 cz = u[0] * w[1] - u[1] * w[0];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz),
                      u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
  }
};

class ReimportedTrialCurvesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  std::string WriteTrial(const Motion& motion) {
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.frameRate = kRate;
    w.AddGroup("POINT");
    w.AddInts("POINT", "USED", {3});
    w.AddFloats("POINT", "RATE", {kRate});
    w.AddStrings("POINT", "LABELS", {"MKA", "MKB", "MKC"});
    w.AddStrings("POINT", "UNITS", {"mm"});
    auto mm = [](const Point3& p) {
      return c3dtest::PointSample{static_cast<float>(1000.0 * p.x),
                                  static_cast<float>(1000.0 * p.y),
                                  static_cast<float>(1000.0 * p.z), 0};
    };
    for (int f = 0; f <= kLastFrame; ++f) {
      const double t = f / static_cast<double>(kRate);
      w.AddFrame({mm(motion.A(t)), mm(motion.B(t)), mm(motion.C(t))});
    }
    return home().write_file("trials/walk.c3d", w.Write());
  }

  template <typename T>
  static T* PaneOf(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* found = dynamic_cast<T*>(view)) return found;
    }
    return nullptr;
  }

  // The curves the report's graph panes draw, by their labels.
  static std::map<std::string, std::vector<double>> Curves(VValdrinViewerDoc& report) {
    std::map<std::string, std::vector<double>> curves;
    for (plat::fw::View* view : report.views()) {
      auto* pane = dynamic_cast<VViewGraph*>(view);
      if (pane == nullptr) continue;
      ShowUpwards(pane->handle());
      ui::invalidate_rect(pane->handle(), nullptr, false);
      ui::update_window(pane->handle());
      for (VVisualGraphTrace* trace :
           shell::testing::AllVisuals<VVisualGraphTrace>(pane->GetRoot()))
        curves[trace->GetName()] = trace->GetSamples().GetValues();
    }
    return curves;
  }

  // The distance from A to C and the angle at B, measured between markers picked in the
  // workspace pane.
  void Measure(VValdrinViewerDoc& report, VTreeNode* trial) {
    VDataTimeSeries* a = shell::testing::FindSeries(trial, "MKA");
    VDataTimeSeries* b = shell::testing::FindSeries(trial, "MKB");
    VDataTimeSeries* c = shell::testing::FindSeries(trial, "MKC");
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *bar, {a, b, c}));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), *bar, VData::kCommandShowObject);
    VViewWorkspace* workspace = PaneOf<VViewWorkspace>(report);
    ASSERT_NE(workspace, nullptr);
    auto pick = [&](const std::vector<VData*>& markers) {
      const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *workspace, 3);
      ASSERT_EQ(at.size(), 3u) << "the three markers show apart in the pane";
      Input().click(workspace->handle(), at.at(markers[0]));
      for (size_t i = 1; i < markers.size(); ++i)
        Input().click_with(ui::vk::kControl, workspace->handle(), at.at(markers[i]));
      ASSERT_EQ(workspace->GetSelection().size(), markers.size());
    };
    pick({a, b, c});
    shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2},
                             ids::kWorkspaceAngleBetween);
    ui::pump_pending();
    pick({a, c});
    shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2},
                             ids::kWorkspaceDistanceBetween);
    ui::pump_pending();
  }

  // Every frame of both curves against the motion.
  static void ExpectCurvesOf(const std::map<std::string, std::vector<double>>& curves,
                             const Motion& motion, const std::string& when) {
    const std::map<std::string, std::function<double(double)>> expected = {
        {"MKB-MKA/MKB-MKC", [&](double t) { return motion.AngleAtB(t); }},
        {"MKA-MKC", [&](double t) { return motion.Distance(t); }},
    };
    for (const auto& [label, form] : expected) {
      ASSERT_EQ(curves.count(label), 1u) << label << " " << when;
      const std::vector<double>& values = curves.at(label);
      ASSERT_EQ(values.size(), static_cast<size_t>(kLastFrame + 1)) << label << " " << when;
      for (size_t i = 0; i < values.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        ASSERT_NEAR(values[i], form(t), 1e-6) << label << " at frame " << i << " " << when;
      }
    }
  }
};

TEST_F(ReimportedTrialCurvesTest, MeasurementsFollowTheTrialReadAgain) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  const Motion first{0.3};
  const std::string path = WriteTrial(first);
  VTreeNode* trial = ImportTrialAt(path);
  ASSERT_NE(trial, nullptr);
  Measure(*report, trial);
  ExpectCurvesOf(Curves(*report), first, "after the first import");

  // C lies farther from B in the file now; the file is imported again into the report.
  const Motion second{0.5};
  WriteTrial(second);
  ASSERT_NE(ImportTrialAt(path), nullptr);
  ui::pump_pending();
  ExpectCurvesOf(Curves(*report), second, "after the trial was read again");

  const std::string folder = report->path_name();
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  app_->close_all_documents();
  ui::pump_pending();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  ExpectCurvesOf(Curves(*reopened), second, "after save and reopen");
}

}  // namespace
}  // namespace reimported_trial_curves_test
