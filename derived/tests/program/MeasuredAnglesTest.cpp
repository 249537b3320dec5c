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

#include "datamodel/VTreeNode.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/MarkerMeasures.h"
#include "shell/testing/ReportAppFixture.h"

namespace measured_angles_test {
namespace {

namespace ids = resources::ids;

// Marker positions in metres at the time: B stands still, A 0.4 m ahead of it and 0.1 m aside,
// C 0.3 m from it at the opening's angle from the x axis and 0.1 m higher.
constexpr shell::testing::MarkerMotion kMotion{.reach = 0.3, .rise = 0.1};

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
    return home().write_file("trials/angles.c3d", shell::testing::MarkerTrial(kMotion, 200));
  }
};

// The angle at B between three markers picked A, B, C ("Angle Between"), its projections onto
// the laboratory's planes ("Projected Angles") and the distance from A to C ("Distance Between").
TEST_F(MeasuredAnglesTest, AnglesAndDistancesBetweenPickedMarkersAreTheirGeometry) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(WriteTrial());
  ASSERT_NE(trial, nullptr);
  ASSERT_NO_FATAL_FAILURE(shell::testing::MeasureBetweenMarkers(
      Input(), prompts(), app_->GetMainFrame()->GetTreeDialogbar(), *report, trial,
      {ids::kWorkspaceAngleBetween, ids::kWorkspaceProjectedAngles}));

  // BA and BC at the time, each projected as the plane drops a coordinate (3: none).
  auto angle = [](int plane) {
    return [plane](double t) {
      const auto pa = kMotion.A(t), pb = kMotion.B(t), pc = kMotion.C(t);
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
      {"MKA-MKC", [](double t) { return kMotion.Distance(t); }},
  };
  // As the graph pane draws them, without asking it to draw anew.
  const std::map<std::string, std::vector<double>> curves =
      shell::testing::DrawnCurves(*report, false);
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
