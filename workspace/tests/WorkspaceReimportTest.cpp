// A trial imported again from its changed C3D file while a workspace pane shows it: the pane's
// markers, a marker's trajectory and the stick between two markers follow the trial's new data,
// are drawn where the changed file puts the markers, and are kept by the next save. So does the
// marker-based centre of mass of markers weighed through the pane, with the markers' masses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "fileio/tests/C3DSampleFile.h"
#include "platform/testkit/TestData.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "shell/testing/FindSeries.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

// An Intel C3D file with 16-bit data, read and changed without the program's reader.
class C3DWords {
 public:
  explicit C3DWords(const std::string& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Point `point`'s position in metres at stored frame `k`: the words times POINT:SCALE, in mm.
  C3Vector Position(size_t k, size_t point) const {
    int16_t xyz[3] = {};
    std::memcpy(xyz, &bytes_[At(k, point)], 6);
    return C3Vector(xyz[0] * Scale() * 0.001, xyz[1] * Scale() * 0.001, xyz[2] * Scale() * 0.001);
  }
  // Point `point` moved by `words` along x in every frame, and the file written back.
  void MoveAlongX(size_t point, int16_t words) {
    for (size_t k = 0; k < Frames(); ++k) {
      int16_t x = 0;
      std::memcpy(&x, &bytes_[At(k, point)], 2);
      x = static_cast<int16_t>(x + words);
      std::memcpy(&bytes_[At(k, point)], &x, 2);
    }
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  double Rate() const {
    float rate = 0;
    std::memcpy(&rate, &bytes_[20], 4);
    return rate;
  }
  // The index of the point of the label in POINT:LABELS; the point count when none has it.
  size_t PointOf(const std::string& label) const {
    const c3dsample::C3DSampleFile file(path_);
    const int point = file.IndexOf("POINT:LABELS", label);
    return point >= 0 ? static_cast<size_t>(point) : file.Points();
  }

 private:
  uint16_t Word(size_t at) const {
    uint16_t word = 0;
    std::memcpy(&word, &bytes_[at], 2);
    return word;
  }
  float Scale() const {
    float scale = 0;
    std::memcpy(&scale, &bytes_[12], 4);
    return scale;
  }
  size_t Frames() const { return Word(8) - Word(6) + 1u; }
  size_t At(size_t k, size_t point) const {
    return (Word(16) - 1u) * 512u + k * (Word(2) * 8u + Word(4) * 2u) + point * 8u;
  }

  std::string path_;
  std::vector<char> bytes_;
};

bool Near(const C3Vector& a, const C3Vector& b) {
  return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6 && std::fabs(a.z - b.z) < 1e-6;
}

using WorkspaceReimportTest = WorkspaceReportFixture;

TEST_F(WorkspaceReimportTest, ThePanesObjectsFollowTheTrialImportedAgainFromItsChangedFile) {
  const std::string file = home().path() + "/Walk.c3d";
  std::filesystem::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), file);
  VValdrinViewerDoc* report = NewReport("Again");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(file);
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  VViewWorkspace* view = ShowObjects(*report, markers);
  ASSERT_NE(view, nullptr);
  const size_t k = 300;
  const double t = k / C3DWords(file).Rate();
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  ASSERT_TRUE(clock->SetTime(VDouble(t, clock->GetStartTime().GetUnit())));
  plat::ui::pump_pending();

  // The file's first marker, and a stick from it to another marker.
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  VVisualS3dMarker* foot = nullptr;
  VVisualS3dMarker* shank = nullptr;
  for (VVisualS3dMarker* marker : shown) {
    if (marker->GetName() == "RFT1") foot = marker;
    if (marker->GetName() == "RSK1") shank = marker;
  }
  ASSERT_TRUE(foot != nullptr && shank != nullptr);
  ClickVisual(*view, *foot, false);
  ClickVisual(*view, *shank, true);
  ASSERT_EQ(view->GetSelection().size(), 2u);
  Command(*view, resources::ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  // The foot's trajectory shown too.
  ClickVisual(*view, *foot, false);
  Command(*view, VVisualS3d::kCommandShowTrajectory);
  std::vector<VVisualS3dTrajectory*> paths;
  CollectVisuals(view->GetRoot(), paths);
  ASSERT_EQ(paths.size(), 1u);
  C3Vector drawn;
  ASSERT_TRUE(foot->GetDrawnPosition(drawn));
  ASSERT_TRUE(Near(drawn, C3DWords(file).Position(k, 0)));

  // The file changes (the foot's marker moved along x) and is imported again. It keeps its time,
  // so that the opening below does not offer to read it once more.
  const auto written = std::filesystem::last_write_time(file);
  C3DWords changed(file);
  changed.MoveAlongX(0, 500);
  std::filesystem::last_write_time(file, written);
  const C3Vector moved = C3DWords(file).Position(k, 0);
  ASSERT_FALSE(Near(moved, drawn));
  ASSERT_NE(ImportTrialAt(file), nullptr);
  plat::ui::pump_pending();
  markers = FindFolderOfType(report->GetRoot(), element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  VData* new_foot = shell::testing::FindSeries(markers, "RFT1");
  ASSERT_NE(new_foot, nullptr);
  ASSERT_TRUE(clock->SetTime(VDouble(t + 1.0 / changed.Rate(), clock->GetStartTime().GetUnit())));
  ASSERT_TRUE(clock->SetTime(VDouble(t, clock->GetStartTime().GetUnit())));
  plat::ui::pump_pending();
  Picture(*view, "workspace-reimported");

  std::vector<VVisualS3dMarker*> after;
  CollectVisuals(view->GetRoot(), after);
  EXPECT_EQ(after.size(), shown.size());
  ASSERT_EQ(foot->GetData(), new_foot) << "the marker shows the trial's new data";
  ASSERT_TRUE(foot->GetDrawnPosition(drawn));
  EXPECT_TRUE(Near(drawn, moved)) << "drawn where the changed file puts it";
  sticks.clear();
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  EXPECT_EQ(sticks[0]->GetEndA(), new_foot);
  auto* rod = dynamic_cast<VAppearenceTwoEnded*>(sticks[0]->GetAppearance());
  ASSERT_NE(rod, nullptr);
  EXPECT_TRUE(Near(rod->GetStart(), moved));
  EXPECT_TRUE(sticks[0]->IsShown());
  paths.clear();
  CollectVisuals(view->GetRoot(), paths);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->GetData(), new_foot);
  EXPECT_TRUE(paths[0]->IsShown()) << "the trajectory's tube is made again from the new data";

  // Saved and opened again: the markers and the stick are there.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(ReportsFolder() + "/Again");
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  after.clear();
  CollectVisuals(view->GetRoot(), after);
  EXPECT_EQ(after.size(), shown.size());
  sticks.clear();
  CollectVisuals(view->GetRoot(), sticks);
  EXPECT_EQ(sticks.size(), 1u);
}

// Two markers weighed 1 and 3 through "Set Mass" and their centre of mass shown: once the trial is
// imported again from its changed file, the centre stands a quarter of the way from the heavier
// to the lighter where the changed file puts them, and so after the report is saved and opened
// again; the new trajectories carry the masses.
TEST_F(WorkspaceReimportTest, TheCentreOfWeighedMarkersFollowsTheTrialImportedAgain) {
  const std::string file = home().path() + "/Walk.c3d";
  std::filesystem::copy_file(plat::testkit::test_data_path("c3d/Eb015pi.c3d"), file);
  VValdrinViewerDoc* report = NewReport("Weighed");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrialAt(file);
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  VViewWorkspace* view = ShowObjects(*report, markers);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  VVisualS3dMarker* foot = nullptr;
  VVisualS3dMarker* shank = nullptr;
  for (VVisualS3dMarker* marker : shown) {
    if (marker->GetName() == "RFT1") foot = marker;
    if (marker->GetName() == "RSK1") shank = marker;
  }
  ASSERT_TRUE(foot != nullptr && shank != nullptr);
  auto weigh = [&](VVisualS3dMarker& marker, const std::string& mass) {
    ClickVisual(*view, marker, false);
    prompts()
        .expect_dialog(152)
        .set_field(std::to_string(resources::ids::kEnterTextEditControl), mass)
        .answer(plat::prompt::kDialogOk);
    Command(*view, resources::ids::kWorkspaceSetMass);
  };
  weigh(*foot, "1");
  weigh(*shank, "3");
  VData* centre = markers->FindDataOfType(element_type::kMarkerCoM);
  ASSERT_NE(centre, nullptr);
  ASSERT_EQ(ShowObject(*report, centre), view);

  const size_t k = 300;
  const double t = k / C3DWords(file).Rate();
  const size_t foot_point = C3DWords(file).PointOf("RFT1");
  const size_t shank_point = C3DWords(file).PointOf("RSK1");
  auto expect_centre = [&](VValdrinViewerDoc& shown_in, const char* when) {
    VValdrinTimeManager* clock = shown_in.GetTimeManager();
    clock->Stop();
    ASSERT_TRUE(clock->SetTime(VDouble(t + 0.1, clock->GetStartTime().GetUnit())));
    ASSERT_TRUE(clock->SetTime(VDouble(t, clock->GetStartTime().GetUnit())));
    plat::ui::pump_pending();
    VViewWorkspace* pane = FindWorkspace(shown_in);
    ASSERT_NE(pane, nullptr) << when;
    std::vector<VVisualS3dSimpleCOM*> symbols;
    CollectVisuals(pane->GetRoot(), symbols);
    ASSERT_EQ(symbols.size(), 1u) << when;
    const C3Vector a = C3DWords(file).Position(k, foot_point);
    const C3Vector b = C3DWords(file).Position(k, shank_point);
    const C3Vector wanted((a.x + 3 * b.x) / 4, (a.y + 3 * b.y) / 4, (a.z + 3 * b.z) / 4);
    ASSERT_TRUE(symbols[0]->IsShown()) << when;
    EXPECT_TRUE(Near(symbols[0]->GetWorldTransform().Translation(), wanted)) << when;
  };
  expect_centre(*report, "weighed");

  const auto written = std::filesystem::last_write_time(file);
  C3DWords(file).MoveAlongX(foot_point, 400);
  std::filesystem::last_write_time(file, written);
  ASSERT_NE(ImportTrialAt(file), nullptr);
  plat::ui::pump_pending();
  markers = FindFolderOfType(report->GetRoot(), element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);
  for (const char* label : {"RFT1", "RSK1"}) {
    auto* series = dynamic_cast<VDataTimeVectors*>(shell::testing::FindSeries(markers, label));
    ASSERT_NE(series, nullptr) << label;
    EXPECT_TRUE(series->GetMass().IsSet()) << label << " keeps its mass";
  }
  expect_centre(*report, "imported again");

  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(ReportsFolder() + "/Weighed");
  ASSERT_NE(report, nullptr);
  expect_centre(*report, "opened again");
}

}  // namespace
