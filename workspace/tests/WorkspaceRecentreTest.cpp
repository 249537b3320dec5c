// Trajectories recentred on a marker through the workspace pane's "Recenter": what shows the
// other markers follows at once (their graphs, a filtered curve, the marker-based centre of mass
// of weighed markers), every recentred trajectory has the bounds of its new numbers, and the
// saved report keeps them; each checked against the walk's C3D file read without the program. A
// virtual point between two markers recentred on is taken where it stood before any marker moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "derived/tests/program/NewCurves.h"
#include "drawing/VVisualGraphTrace.h"
#include "fileio/tests/C3DSampleFile.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ImportThroughMenu.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace workspace_testing {
namespace {

namespace ids = resources::ids;

// The commands of a marker row's menu: the X component's curve, and its filtered position.
constexpr uint32_t kComponentX = 32883;
constexpr uint32_t kPositionX = 33105;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A marker's positions in metres per stored frame of the file, NaN where it is missing.
std::vector<C3Vector> PositionsOf(const c3dsample::C3DSampleFile& file, const std::string& label) {
  const int point = file.IndexOf("POINT:LABELS", label);
  std::vector<C3Vector> positions;
  if (point < 0) return positions;
  const double metres = file.Text("POINT:UNITS") == "m" ? 1.0 : 0.001;
  const auto p = static_cast<size_t>(point);
  for (size_t k = 0; k < file.Frames(); ++k) {
    if (file.Point(k, p, 3) < 0) {
      positions.emplace_back(kNaN, kNaN, kNaN);
      continue;
    }
    positions.emplace_back(file.Point(k, p, 0) * metres, file.Point(k, p, 1) * metres,
                           file.Point(k, p, 2) * metres);
  }
  return positions;
}

bool Missing(const C3Vector& v) { return std::isnan(v.x); }

// The marker recentred on the centre: relative where both are set, else as it was.
std::vector<C3Vector> Recentred(const std::vector<C3Vector>& marker,
                                const std::vector<C3Vector>& centre) {
  std::vector<C3Vector> out(marker);
  for (size_t k = 0; k < out.size(); ++k) {
    if (!Missing(marker[k]) && !Missing(centre[k]))
      out[k] =
          C3Vector(marker[k].x - centre[k].x, marker[k].y - centre[k].y, marker[k].z - centre[k].z);
  }
  return out;
}

// The smallest box around the set positions.
VBoundingBox BoxOf(const std::vector<C3Vector>& positions) {
  C3Vector low(kNaN, kNaN, kNaN);
  C3Vector high(kNaN, kNaN, kNaN);
  bool any = false;
  for (const C3Vector& v : positions) {
    if (Missing(v)) continue;
    if (!any) {
      low = high = v;
      any = true;
      continue;
    }
    low = C3Vector(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
    high = C3Vector(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
  }
  return VBoundingBox(low, high, nullptr);
}

void ExpectSameBox(const VBoundingBox& shown, const VBoundingBox& expected, const char* what) {
  ASSERT_TRUE(shown.IsSet()) << what;
  const C3Vector got[] = {shown.Minimum(), shown.Maximum()};
  const C3Vector want[] = {expected.Minimum(), expected.Maximum()};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << what << (i ? " maximum x" : " minimum x");
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << what << (i ? " maximum y" : " minimum y");
    EXPECT_NEAR(got[i].z, want[i].z, 1e-5) << what << (i ? " maximum z" : " minimum z");
  }
}

class WorkspaceRecentreTest : public WorkspaceReportFixture {
 protected:
  std::vector<VVisualGraphTrace*> CurvesOf(VData* row, uint32_t command) {
    return derived_program_test::NewCurvesFromRows(Input(), prompts(), Bar(), seen_, {row}, command,
                                                   std::source_location::current());
  }

  std::set<VVisualGraphTrace*> seen_;
};

// The hip markers and a knee marker of a walk: the left hip weighed with the right, the left
// knee's curves drawn, and everything recentred on the right hip.
TEST_F(WorkspaceRecentreTest, WhatShowsTheOtherMarkersFollowsARecentring) {
  const std::string file = home().path() + "/Walk.c3d";
  std::filesystem::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), file);
  const c3dsample::C3DSampleFile c3d(file);
  const std::vector<C3Vector> knee = PositionsOf(c3d, "LKNE");
  const std::vector<C3Vector> left = PositionsOf(c3d, "LASI");
  const std::vector<C3Vector> right = PositionsOf(c3d, "RASI");
  ASSERT_FALSE(knee.empty() || left.empty() || right.empty());
  const std::vector<C3Vector> knee_after = Recentred(knee, right);
  const std::vector<C3Vector> left_after = Recentred(left, right);

  const std::string folder = ReportsFolder() + "/Centred";
  VValdrinViewerDoc* report = NewReport("Centred");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), file, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  auto* knee_data = dynamic_cast<VDataTimeVectors*>(shell::testing::FindSeries(markers, "LKNE"));
  auto* left_data = dynamic_cast<VDataTimeVectors*>(shell::testing::FindSeries(markers, "LASI"));
  auto* right_data = dynamic_cast<VDataTimeVectors*>(shell::testing::FindSeries(markers, "RASI"));
  ASSERT_TRUE(knee_data && left_data && right_data);

  // The three markers shown in the workspace, the hips weighed (1 kg each).
  VViewWorkspace* view = nullptr;
  for (VData* shown : std::vector<VData*>{knee_data, left_data, right_data})
    view = ShowObject(*report, shown);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dMarker*> visuals;
  CollectVisuals(view->GetRoot(), visuals);
  VVisualS3dMarker* left_visual = nullptr;
  VVisualS3dMarker* right_visual = nullptr;
  for (VVisualS3dMarker* visual : visuals) {
    if (visual->GetData() == left_data) left_visual = visual;
    if (visual->GetData() == right_data) right_visual = visual;
  }
  ASSERT_TRUE(left_visual && right_visual);
  ClickVisual(*view, *left_visual, false);
  ClickVisual(*view, *right_visual, true);
  ASSERT_EQ(view->GetSelection().size(), 2u);
  prompts()
      .expect_dialog(152)
      .set_field(std::to_string(ids::kEnterTextEditControl), "1")
      .answer(plat::prompt::kDialogOk);
  Command(*view, ids::kWorkspaceSetMass);
  ASSERT_TRUE(prompts().verify());
  VData* centre_of_mass = markers->FindDataOfType(element_type::kMarkerCoM);
  ASSERT_NE(centre_of_mass, nullptr);

  // The knee's X curve, its filtered X position and the centre of mass's X curve.
  std::vector<VVisualGraphTrace*> curves;
  for (auto [row, command] : {std::pair<VData*, uint32_t>{knee_data, kComponentX},
                              {knee_data, kPositionX},
                              {centre_of_mass, kComponentX}}) {
    const std::vector<VVisualGraphTrace*> made = CurvesOf(row, command);
    // A left marker's curve comes with the right one's.
    const auto own = std::find_if(made.begin(), made.end(),
                                  [row](VVisualGraphTrace* t) { return t->GetData() == row; });
    ASSERT_NE(own, made.end()) << command;
    curves.push_back(*own);
  }

  ClickVisual(*view, *right_visual, false);
  ASSERT_EQ(view->GetSelection().size(), 1u);
  prompts().expect_message_box(ids::kDataConfirmRecentre).answer(plat::prompt::kAnswerYes);
  Command(*view, VVisualS3d::kCommandRecenter);
  ASSERT_TRUE(prompts().verify());
  plat::ui::pump_pending();

  struct Expected {
    const char* what;
    double tolerance;
    double (*value)(const C3Vector& knee, const C3Vector& left, const C3Vector& right);
  };
  const Expected expected[] = {
      {"the knee's X", 1e-5,
       [](const C3Vector& k, const C3Vector&, const C3Vector&) { return k.x; }},
      // Smoothed: near the numbers, far from the knee's place in the room.
      {"the knee's filtered X", 5e-3,
       [](const C3Vector& k, const C3Vector&, const C3Vector&) { return k.x; }},
      {"the centre of mass's X", 1e-5,
       [](const C3Vector&, const C3Vector& l, const C3Vector& r) { return (l.x + r.x) / 2; }},
  };
  const std::vector<C3Vector> zero(right.size(), C3Vector(0, 0, 0));
  for (size_t c = 0; c < curves.size(); ++c) {
    const std::vector<double>& values = curves[c]->GetSamples().GetValues();
    ASSERT_EQ(values.size(), knee.size()) << expected[c].what;
    size_t compared = 0;
    size_t wrong = 0;
    for (size_t k = 0; k < values.size(); ++k) {
      if (Missing(knee[k]) || Missing(left[k]) || Missing(right[k]) || std::isnan(values[k]))
        continue;
      ++compared;
      const double want = expected[c].value(knee_after[k], left_after[k], zero[k]);
      if (std::fabs(values[k] - want) <= expected[c].tolerance) continue;
      if (wrong++ == 0)
        ADD_FAILURE() << expected[c].what << " at frame " << k << ": " << values[k] << " shown, "
                      << want << " recentred";
    }
    EXPECT_EQ(wrong, 0u) << expected[c].what << ": frames shown wrong";
    EXPECT_GT(compared, values.size() / 2) << expected[c].what;
  }

  // The bounds of the recentred numbers: the knee's and the left hip's relative ones, the right
  // hip's a point at the origin.
  std::vector<C3Vector> right_after(right);
  for (C3Vector& v : right_after)
    if (!Missing(v)) v = C3Vector(0, 0, 0);
  ExpectSameBox(knee_data->GetBounds(), BoxOf(knee_after), "the knee's bounds");
  ExpectSameBox(left_data->GetBounds(), BoxOf(left_after), "the left hip's bounds");
  ExpectSameBox(right_data->GetBounds(), BoxOf(right_after), "the right hip's bounds");

  // Saved, and read again by the program started anew.
  TakeKeyboard(*view);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report->GetModified(), 0);
  RestartProgram();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  markers = FindFolderOfType(report->GetRoot(), element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  VDataTimeSeries* knee_read = shell::testing::FindSeries(markers, "LKNE");
  VDataTimeSeries* right_read = shell::testing::FindSeries(markers, "RASI");
  ASSERT_TRUE(knee_read && right_read);
  // The series counts frames from the capture's frame 0: the file's first stored frame is the
  // frame its header names.
  const auto first = static_cast<int32_t>(c3d.FirstFrame());
  ASSERT_EQ(knee_read->GetValueCount(), first + static_cast<int32_t>(knee.size()));
  for (size_t k = 0; k < knee.size(); ++k) {
    const VType& value = knee_read->GetValueAt(first + static_cast<int32_t>(k));
    ASSERT_EQ(value.IsSet(), !Missing(knee_after[k])) << "frame " << k;
    if (!value.IsSet()) continue;
    const C3Vector v = value.AsVVector().GetVector();
    ASSERT_NEAR(v.x, knee_after[k].x, 1e-5) << "frame " << k;
    ASSERT_NEAR(v.y, knee_after[k].y, 1e-5) << "frame " << k;
    ASSERT_NEAR(v.z, knee_after[k].z, 1e-5) << "frame " << k;
  }
  ExpectSameBox(knee_read->GetBounds(), BoxOf(knee_after), "the knee's bounds read again");
  ExpectSameBox(right_read->GetBounds(), BoxOf(right_after), "the right hip's bounds read again");
}

// A virtual point made half way between the hips, and everything recentred on it: each marker
// becomes relative to where the point stood, the hips half their distance either side of it, and
// the knee's curve shows that too; not relative to a point that moved with the hips as they
// were changed one after the other.
TEST_F(WorkspaceRecentreTest, RecentringOnAVirtualPointTakesThePointAsItStood) {
  const std::string file = home().path() + "/Walk.c3d";
  std::filesystem::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), file);
  const c3dsample::C3DSampleFile c3d(file);
  const std::vector<C3Vector> knee = PositionsOf(c3d, "LKNE");
  const std::vector<C3Vector> left = PositionsOf(c3d, "LASI");
  const std::vector<C3Vector> right = PositionsOf(c3d, "RASI");
  ASSERT_FALSE(knee.empty() || left.empty() || right.empty());
  std::vector<C3Vector> middle(left.size(), C3Vector(kNaN, kNaN, kNaN));
  for (size_t k = 0; k < middle.size(); ++k) {
    if (!Missing(left[k]) && !Missing(right[k]))
      middle[k] = C3Vector((left[k].x + right[k].x) / 2, (left[k].y + right[k].y) / 2,
                           (left[k].z + right[k].z) / 2);
  }

  VValdrinViewerDoc* report = NewReport("Middle");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), file, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  VData* knee_data = shell::testing::FindSeries(markers, "LKNE");
  VData* left_data = shell::testing::FindSeries(markers, "LASI");
  VData* right_data = shell::testing::FindSeries(markers, "RASI");
  ASSERT_TRUE(knee_data && left_data && right_data);
  VViewWorkspace* view = nullptr;
  for (VData* shown : {left_data, right_data}) view = ShowObject(*report, shown);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dMarker*> before;
  CollectVisuals(view->GetRoot(), before);
  ASSERT_EQ(before.size(), 2u);
  ClickVisual(*view, *before[0], false);
  ClickVisual(*view, *before[1], true);
  ASSERT_EQ(view->GetSelection().size(), 2u);
  prompts()
      .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
      .set_field(std::to_string(VDlgVirtualMarkerSettings::kPrimaryControl), "50")
      .answer(plat::prompt::kDialogOk);
  Command(*view, ids::kWorkspaceCreateVirtualPoint);
  ASSERT_TRUE(prompts().verify());
  std::vector<VVisualS3dMarker*> after;
  CollectVisuals(view->GetRoot(), after);
  VVisualS3dMarker* point = nullptr;
  for (VVisualS3dMarker* marker : after) {
    if (std::find(before.begin(), before.end(), marker) == before.end()) point = marker;
  }
  ASSERT_NE(point, nullptr);
  const std::vector<VVisualGraphTrace*> made = CurvesOf(knee_data, kComponentX);
  const auto knee_curve = std::find_if(
      made.begin(), made.end(), [&](VVisualGraphTrace* t) { return t->GetData() == knee_data; });
  ASSERT_NE(knee_curve, made.end());

  ClickVisual(*view, *point, false);
  ASSERT_EQ(view->GetSelection().size(), 1u);
  prompts().expect_message_box(ids::kDataConfirmRecentre).answer(plat::prompt::kAnswerYes);
  Command(*view, VVisualS3d::kCommandRecenter);
  ASSERT_TRUE(prompts().verify());
  plat::ui::pump_pending();

  const std::vector<C3Vector> knee_after = Recentred(knee, middle);
  const std::vector<C3Vector> left_after = Recentred(left, middle);
  const auto first = static_cast<int32_t>(c3d.FirstFrame());
  size_t wrong = 0;
  for (size_t k = 0; k < left.size(); ++k) {
    const VType& value = left_data->GetValueAt(first + static_cast<int32_t>(k));
    if (Missing(left_after[k]) || !value.IsSet()) continue;
    const C3Vector v = value.AsVVector().GetVector();
    const C3Vector& want = left_after[k];
    if (std::fabs(v.x - want.x) > 1e-5 || std::fabs(v.y - want.y) > 1e-5 ||
        std::fabs(v.z - want.z) > 1e-5) {
      if (wrong++ == 0)
        ADD_FAILURE() << "the left hip at frame " << k << ": " << v.x << " " << v.y << " " << v.z
                      << " held, " << want.x << " " << want.y << " " << want.z << " recentred";
    }
  }
  EXPECT_EQ(wrong, 0u) << "frames of the left hip held wrong";
  const std::vector<double>& values = (*knee_curve)->GetSamples().GetValues();
  ASSERT_EQ(values.size(), knee.size());
  wrong = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    if (Missing(knee_after[k]) || Missing(middle[k]) || std::isnan(values[k])) continue;
    if (std::fabs(values[k] - knee_after[k].x) > 1e-5 && wrong++ == 0)
      ADD_FAILURE() << "the knee's X at frame " << k << ": " << values[k] << " shown, "
                    << knee_after[k].x << " recentred";
  }
  EXPECT_EQ(wrong, 0u) << "frames of the knee's X shown wrong";

  // The point's bounds span the hips where they are now, not where they stood.
  const std::vector<C3Vector> right_after = Recentred(right, middle);
  std::vector<C3Vector> hips_after(left_after);
  hips_after.insert(hips_after.end(), right_after.begin(), right_after.end());
  ASSERT_NE(point->GetData(), nullptr);
  ExpectSameBox(point->GetData()->GetBounds(), BoxOf(hips_after), "the point's bounds");
}

}  // namespace
}  // namespace workspace_testing
