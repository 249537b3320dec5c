// A percent marker made in the 3-D workspace from two markers of the C3D sample walk, as a
// person makes it (two markers picked, "Create Virtual Point", the percentage typed), is the
// point the file's own coordinates give at every frame; "Set Percent" moves it, and the report
// keeps the new percentage when it is saved and opened again.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VVector.h"
#include "fileio/tests/C3DSampleFile.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;

class SubjectModelVirtualMarkerTest : public WorkspacePickFixture {
 protected:
  // The percent marker the folder holds, or null.
  static VDataPercentMarker* PercentMarker(VTreeNode* folder) {
    for (int32_t i = 0; folder && i < folder->GetDataCount(); ++i) {
      if (auto* marker = dynamic_cast<VDataPercentMarker*>(folder->GetData(i))) return marker;
    }
    return nullptr;
  }
};

TEST_F(SubjectModelVirtualMarkerTest, APercentMarkerIsWhereTheFilesCoordinatesPutIt) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> picked = PickMarkers(*view, 2);
  ASSERT_EQ(picked.size(), 2u);
  const std::string a_name = picked[0]->GetData()->GetDisplayName();
  const std::string b_name = picked[1]->GetData()->GetDisplayName();

  prompts()
      .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
      .set_field(std::to_string(VDlgVirtualMarkerSettings::kNameControl), "Between")
      .set_field(std::to_string(VDlgVirtualMarkerSettings::kPrimaryControl), "25")
      .answer(plat::dlg::kIdOk);
  Command(*view, ids::kWorkspaceCreateVirtualPoint);
  ASSERT_TRUE(prompts().verify());
  VDataPercentMarker* between = PercentMarker(markers_);
  ASSERT_NE(between, nullptr);
  ASSERT_EQ(between->GetPercentage(), 250);

  // The sample's points in metres, read from the file itself.
  const c3dsample::C3DSampleFile c3d(plat::testkit::test_data_path("c3d/Eb015pi.c3d"));
  const int a = c3d.IndexOf("POINT:LABELS", a_name);
  const int b = c3d.IndexOf("POINT:LABELS", b_name);
  ASSERT_GE(a, 0) << a_name;
  ASSERT_GE(b, 0) << b_name;
  ASSERT_EQ(c3d.Text("POINT:UNITS"), "mm");
  const size_t first = c3d.FirstFrame();
  // The point at `fraction` of the way from A to B at the file's frame k, in metres; empty when
  // either is missing there (a residual of -1 in the file).
  const auto expected = [&](size_t k, double fraction) {
    std::array<double, 3> at{};
    for (size_t c = 0; c < 3; ++c) {
      const double pa = c3d.Point(k, static_cast<size_t>(a), c) / 1000;
      const double pb = c3d.Point(k, static_cast<size_t>(b), c) / 1000;
      at[c] = pa + (pb - pa) * fraction;
    }
    return at;
  };
  const auto check = [&](double fraction) {
    size_t compared = 0;
    for (size_t k = 0; k < c3d.Frames(); k += 7) {
      SCOPED_TRACE(k);
      const VType& value = between->GetValueAt(static_cast<int32_t>(first + k));
      if (!value.IsSet()) continue;
      const C3Vector got = VVector(value).GetVector();
      const std::array<double, 3> known = expected(k, fraction);
      // The trial holds its samples as floats: the file's numbers to a float's precision.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], known[c], 2e-6) << c;
      ++compared;
    }
    EXPECT_GT(compared, c3d.Frames() / 14) << "most frames have both markers";
  };
  {
    SCOPED_TRACE("25 %");
    check(0.25);
  }

  // Set Percent on the marker alone: 150 %, beyond B.
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  VVisualS3dMarker* visual = nullptr;
  for (VVisualS3dMarker* marker : shown) {
    if (marker->GetData() == between) visual = marker;
  }
  ASSERT_NE(visual, nullptr);
  const std::optional<plat::Point> between_spot = SpotOf(*view, *visual);
  ASSERT_TRUE(between_spot.has_value());
  Click(*view, *between_spot, 0);
  ASSERT_EQ(view->GetSelection().size(), 1u);
  prompts()
      .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
      .set_field(std::to_string(VDlgVirtualMarkerSettings::kPrimaryControl), "150")
      .answer(plat::dlg::kIdOk);
  Command(*view, ids::kWorkspaceSetPercent);
  ASSERT_TRUE(prompts().verify());
  ASSERT_EQ(between->GetPercentage(), 1500);
  {
    SCOPED_TRACE("150 %");
    check(1.5);
  }
  EXPECT_NE(report_->GetModified(), 0);

  // Saved, the program started again and the report opened: the same marker, the same points.
  std::vector<C3Vector> points;
  for (size_t k = 0; k < c3d.Frames(); ++k) {
    const VType& value = between->GetValueAt(static_cast<int32_t>(first + k));
    points.push_back(value.IsSet() ? VVector(value).GetVector() : C3Vector(-1e9, -1e9, -1e9));
  }
  TakeKeyboard(*view);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report_->GetModified(), 0);
  const std::string folder = report_->GetReportFolder();
  RestartProgram();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  VTreeNode* trajectories = FindFolderOfType(reopened->GetRoot(), element_type::kTrajectories);
  between = PercentMarker(trajectories);
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->GetPercentage(), 1500);
  for (size_t k = 0; k < c3d.Frames(); ++k) {
    const VType& value = between->GetValueAt(static_cast<int32_t>(first + k));
    const C3Vector got = value.IsSet() ? VVector(value).GetVector() : C3Vector(-1e9, -1e9, -1e9);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], points[k][c]) << k << " " << c;
  }
}

}  // namespace
