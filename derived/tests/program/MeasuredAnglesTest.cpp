// The measurements a person makes between markers picked in the workspace pane of the running
// authoring program: a synthetic trial is imported, its markers shown from the data bar, picked
// with the mouse in the order the measurement names them, and the command chosen from the menu a
// right click on the pane opens; every frame the graph pane then draws is compared with the
// closed form of the motion the trial was written from.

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

namespace measured_angles_test {
namespace {

namespace ui = plat::ui;
namespace ids = resources::ids;

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = 100.0f;

// The opening at B, from BA towards BC in the floor's plane, at the time.
double Opening(double t) { return 1.0 + 0.5 * std::sin(kPi * t); }

// Marker positions in metres at the time: B stands still, A 0.4 m ahead of it and 0.1 m aside,
// C 0.3 m from it at the opening's angle from the x axis and 0.1 m higher.
struct Point3 {
  double x, y, z;
};
Point3 B(double) { return {0.0, 0.0, 0.1}; }
Point3 A(double) { return {0.4, 0.1, 0.1}; }
Point3 C(double t) { return {0.3 * std::cos(Opening(t)), 0.3 * std::sin(Opening(t)), 0.2}; }

// The angle between two vectors, 0 to pi.
double Between(double ux, double uy, double uz, double wx, double wy, double wz) {
  const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ux * wx + uy * wy + uz * wz);
}

class MeasuredAnglesTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences::Instance().automatically_normalize = 0;
  }

  std::string WriteTrial() {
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
    for (int f = 0; f <= 200; ++f) {
      const double t = f / static_cast<double>(kRate);
      w.AddFrame({mm(A(t)), mm(B(t)), mm(C(t))});
    }
    return home().write_file("trials/angles.c3d", w.Write());
  }

  template <typename T>
  static T* PaneOf(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* found = dynamic_cast<T*>(view)) return found;
    }
    return nullptr;
  }

  // The traces of the report's graph panes, drawn, by their labels.
  static std::map<std::string, std::vector<double>> Curves(VValdrinViewerDoc& report) {
    std::map<std::string, std::vector<double>> curves;
    for (plat::fw::View* view : report.views()) {
      auto* pane = dynamic_cast<VViewGraph*>(view);
      if (pane == nullptr) continue;
      ShowUpwards(pane->handle());
      ui::update_window(pane->handle());
      for (VVisualGraphTrace* trace :
           shell::testing::AllVisuals<VVisualGraphTrace>(pane->GetRoot()))
        curves[trace->GetName()] = trace->GetSamples().GetValues();
    }
    return curves;
  }
};

// The angle at B between three markers picked A, B, C ("Angle Between"), its projections onto
// the laboratory's planes ("Projected Angles") and the distance from A to C ("Distance Between").
TEST_F(MeasuredAnglesTest, AnglesAndDistancesBetweenPickedMarkersAreTheirGeometry) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(WriteTrial());
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* a = shell::testing::FindSeries(trial, "MKA");
  VDataTimeSeries* b = shell::testing::FindSeries(trial, "MKB");
  VDataTimeSeries* c = shell::testing::FindSeries(trial, "MKC");
  ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);

  VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *bar, {a, b, c}));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), *bar, VData::kCommandShowObject);
  VViewWorkspace* workspace = PaneOf<VViewWorkspace>(*report);
  ASSERT_NE(workspace, nullptr);
  // Where the markers show, looked up again as graph panes make the workspace smaller.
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
  shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2},
                           ids::kWorkspaceProjectedAngles);
  ui::pump_pending();
  pick({a, c});
  shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2},
                           ids::kWorkspaceDistanceBetween);
  ui::pump_pending();

  // BA and BC at the time, each projected as the plane drops a coordinate (3: none).
  auto angle = [](int plane) {
    return [plane](double t) {
      const Point3 pa = A(t), pb = B(t), pc = C(t);
      double u[3] = {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
      double w[3] = {pc.x - pb.x, pc.y - pb.y, pc.z - pb.z};
      const int dropped = plane == 0 ? 2 : plane == 1 ? 1 : plane == 2 ? 0 : -1;
      if (dropped >= 0) u[dropped] = w[dropped] = 0.0;
      return Between(u[0], u[1], u[2], w[0], w[1], w[2]);
    };
  };
  const std::map<std::string, std::function<double(double)>> expected = {
      {"MKB-MKA/MKB-MKC", angle(3)},
      {"MKB-MKA/MKB-MKC (xy)", angle(0)},
      {"MKB-MKA/MKB-MKC (xz)", angle(1)},
      {"MKB-MKA/MKB-MKC (yz)", angle(2)},
      {"MKA-MKC",
       [](double t) {
         const Point3 pa = A(t), pc = C(t);
         return std::sqrt((pa.x - pc.x) * (pa.x - pc.x) + (pa.y - pc.y) * (pa.y - pc.y) +
                          (pa.z - pc.z) * (pa.z - pc.z));
       }},
  };
  const std::map<std::string, std::vector<double>> curves = Curves(*report);
  std::vector<std::string> labels;
  for (const auto& [label, values] : curves) labels.push_back(label);
  std::vector<std::string> wanted;
  for (const auto& [label, form] : expected) wanted.push_back(label);
  ASSERT_EQ(labels, wanted);
  for (const auto& [label, form] : expected) {
    const std::vector<double>& values = curves.at(label);
    ASSERT_EQ(values.size(), 201u) << label;
    for (size_t i = 0; i < values.size(); ++i) {
      const double t = static_cast<double>(i) / 100.0;
      ASSERT_NEAR(values[i], form(t), 1e-6) << label << " at frame " << i;
    }
  }
}

}  // namespace
}  // namespace measured_angles_test
