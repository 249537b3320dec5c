// A virtual point made in the 3-D pane of a report that becomes a template stays with the
// template: the authoring program makes the point between two markers of the sample walk (two
// markers picked, "Create Virtual Point", the percentage typed), saves the report as a template
// with the walk as its placeholder, and makes a report from the template. The new report holds
// the point in its placeholder; the trial later imported into the placeholder is what it is
// computed on, at every frame as that trial's file gives it, and so after a save and a reopening.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VVector.h"
#include "fileio/tests/C3DSampleFile.h"
#include "fileio/tests/C3DTestWriter.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "prefs/templates/VDlgPlaceholder.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "shell/testing/TemplateAnswers.h"
#include "subjectmodel/VDataPercentMarker.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;
namespace ui = plat::ui;

constexpr int kRealFrames = 40;

class TemplatePointTest : public WorkspacePickFixture {
 protected:
  void SetUp() override {
    WorkspacePickFixture::SetUp();
    templates_ = home().path() + "/templates";
    fs::create_directories(templates_);
    VPreferences::Instance().template_directory = templates_;
    real_ = home().path() + "/trials/Real.c3d";
    WriteRealTrial(real_, false);
  }

  // A trial of the sample walk's markers, in the sample's order or the other way round, that
  // moves its own way: each marker on a curve of its own (the same curve in either order), so
  // that no number of the sample is among its numbers.
  static void WriteRealTrial(const std::string& path, bool reversed,
                             const std::string& without = {}) {
    const c3dsample::C3DSampleFile sample(plat::testkit::test_data_path("c3d/Eb015pi.c3d"));
    std::vector<std::string> labels;
    std::vector<size_t> curve;
    for (size_t p = 0; p < sample.Points(); ++p) {
      if (!without.empty() && sample.Text("POINT:LABELS", p) == without) continue;
      labels.push_back(sample.Text("POINT:LABELS", p));
      curve.push_back(p);
    }
    if (reversed) {
      std::reverse(labels.begin(), labels.end());
      std::reverse(curve.begin(), curve.end());
    }
    c3dtest::C3DTestWriter w;
    w.floatData = true;
    w.AddGroup("POINT");
    w.AddGroup("ANALOG");
    w.AddInts("POINT", "USED", {static_cast<int16_t>(labels.size())});
    w.AddFloats("POINT", "RATE", {50.0f});
    w.AddStrings("POINT", "LABELS", labels);
    w.AddStrings("POINT", "UNITS", {"mm"});
    w.AddInts("ANALOG", "USED", {0});
    for (int f = 0; f < kRealFrames; ++f) {
      std::vector<c3dtest::PointSample> samples;
      for (size_t p = 0; p < labels.size(); ++p) {
        const auto i = static_cast<float>(curve[p]);
        const auto t = static_cast<float>(f);
        samples.push_back({-700.0f + 37.0f * i + 11.0f * t, 90.0f - 23.0f * i + 0.5f * t * t,
                           300.0f + 41.0f * i + 60.0f * std::sin(0.2f * t), 0});
      }
      w.AddFrame(samples);
    }
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << w.Write();
  }

  // The percent marker of the name in or below the folder, or null.
  static VDataPercentMarker* PointIn(VTreeNode* folder, const std::string& name) {
    for (int32_t i = 0; folder != nullptr && i < folder->GetDataCount(); ++i) {
      auto* point = dynamic_cast<VDataPercentMarker*>(folder->GetData(i));
      if (point != nullptr && point->GetDisplayName() == name) return point;
    }
    for (int32_t i = 0; folder != nullptr && i < folder->GetChildCount(); ++i) {
      if (VDataPercentMarker* found = PointIn(folder->GetChild(i), name)) return found;
    }
    return nullptr;
  }

  // The walk's report with the point "Between" at 25 % of the way between two markers picked in
  // its 3-D pane; the names of the two markers.
  std::array<std::string, 2> WalkWithPoint() {
    report_ = NewReportFromMenu("Walk");
    if (report_ == nullptr || report_->GetFrame() == nullptr) return {};
    ShowUpwards(report_->GetFrame()->handle());
    trial_ = ImportTrial();
    markers_ = trial_ ? FindFolderOfType(trial_, element_type::kTrajectories) : nullptr;
    VViewWorkspace* view = markers_ ? ShowObjects(*report_, markers_) : nullptr;
    if (view == nullptr) return {};
    const std::vector<VVisualS3dMarker*> picked = PickMarkers(*view, 2);
    if (picked.size() != 2) return {};
    std::array<std::string, 2> names{picked[0]->GetData()->GetDisplayName(),
                                     picked[1]->GetData()->GetDisplayName()};
    prompts()
        .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
        .set_field(std::to_string(VDlgVirtualMarkerSettings::kNameControl), "Between")
        .set_field(std::to_string(VDlgVirtualMarkerSettings::kPrimaryControl), "25")
        .answer(plat::dlg::kIdOk);
    Command(*view, ids::kWorkspaceCreateVirtualPoint);
    if (PointIn(markers_, "Between") == nullptr) return {};
    return names;
  }

  // Whether a 3-D pane of the report shows the point.
  static bool ShowsThePoint(VValdrinViewerDoc& report, VDataPercentMarker& point) {
    VViewWorkspace* view = FindWorkspace(report);
    if (view == nullptr) return false;
    std::vector<VVisualS3dMarker*> shown;
    CollectVisuals(view->GetRoot(), shown);
    return std::any_of(shown.begin(), shown.end(),
                       [&point](VVisualS3dMarker* marker) { return marker->GetData() == &point; });
  }

  // The report's trial that waits for a trial's data.
  static VTreeNode* Placeholder(VValdrinViewerDoc& report) {
    VTreeNode* root = report.GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      if (root->GetChild(i)->IsPlaceholder(true)) return root->GetChild(i);
    }
    return nullptr;
  }

  // "Save As Template..." with the trial the person marks as the placeholder.
  void SaveAsTemplate(const std::string& path, VTreeNode& trial) {
    shell::testing::AnswerSaveAsTemplate(prompts(), path, trial);
    ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
    ASSERT_TRUE(fs::exists(path));
  }

  // "New (Template)..." with the template picked and the report's name typed.
  VValdrinViewerDoc* NewFromTemplate(const std::string& path, const std::string& name) {
    shell::testing::AnswerNewFromTemplate(prompts(), path, name);
    EXPECT_TRUE(Choose(VValdrinAuthorApp::kCmdNewFromTemplate));
    ui::pump_pending();
    return ActiveReport();
  }

  // Data > Import File, the file picked, then the report's first trial (the placeholder) as its
  // destination; the trial that holds the file's data.
  VTreeNode* ApplyToThePlaceholder(VValdrinViewerDoc& report, const std::string& file) {
    VTreeNode* waiting = Placeholder(report);
    if (waiting == nullptr) return nullptr;
    const std::string placeholder = waiting->GetDisplayName();
    shell::testing::AnswerImportToPlaceholder(prompts(), file, placeholder);
    EXPECT_TRUE(Choose(VFileManager::kCommandImportFile));
    ui::pump_pending();
    return shell::testing::ImportedTrial(file, std::source_location::current());
  }

  // The report saved, the program started again and the report opened: its point "Between",
  // or null.
  VDataPercentMarker* SavedAndReopened(VValdrinViewerDoc& report) {
    EXPECT_TRUE(Choose(plat::fw::cmd::kFileSave));
    const std::string folder = report.GetReportFolder();
    RestartProgram();
    VValdrinViewerDoc* reopened = OpenReport(folder);
    return reopened == nullptr ? nullptr : PointIn(reopened->GetRoot(), "Between");
  }

  // The point is at 25 % of the way from A to B at every frame of the real trial's file, in
  // metres.
  void ExpectOnTheRealTrial(VDataPercentMarker& point, const std::array<std::string, 2>& names,
                            std::source_location where = std::source_location::current(),
                            const std::string& file = {}) {
    SCOPED_TRACE(testing::Message() << "from line " << where.line());
    const c3dsample::C3DSampleFile c3d(file.empty() ? real_ : file);
    const int a = c3d.IndexOf("POINT:LABELS", names[0]);
    const int b = c3d.IndexOf("POINT:LABELS", names[1]);
    ASSERT_GE(a, 0) << names[0];
    ASSERT_GE(b, 0) << names[1];
    ASSERT_EQ(c3d.Frames(), static_cast<size_t>(kRealFrames));
    ASSERT_TRUE(point.HasValues()) << "the point computes from nothing";
    EXPECT_EQ(point.GetValueCount(), static_cast<int32_t>(c3d.FirstFrame() + c3d.Frames()));
    for (size_t k = 0; k < c3d.Frames(); ++k) {
      const VType& value = point.GetValueAt(static_cast<int32_t>(c3d.FirstFrame() + k));
      ASSERT_TRUE(value.IsSet()) << "frame " << k;
      const C3Vector got = VVector(value).GetVector();
      for (size_t c = 0; c < 3; ++c) {
        const double pa = c3d.Point(k, static_cast<size_t>(a), c) / 1000;
        const double pb = c3d.Point(k, static_cast<size_t>(b), c) / 1000;
        // The trial holds its samples as floats: the file's numbers to a float's precision.
        EXPECT_NEAR(got[static_cast<int>(c)], pa + (pb - pa) * 0.25, 5e-7)
            << "frame " << k << " component " << c;
      }
    }
  }

  std::string templates_;
  std::string real_;
};

TEST_F(TemplatePointTest, APointMadeInTheThreeDPaneComputesOnTheTrialThatFillsThePlaceholder) {
  const std::array<std::string, 2> names = WalkWithPoint();
  ASSERT_FALSE(names[0].empty()) << "the point was not made";
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial_);
  // The walk's report keeps its point as it was.
  EXPECT_NE(PointIn(markers_, "Between"), nullptr);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, report_);
  VTreeNode* placeholder = Placeholder(*made);
  ASSERT_NE(placeholder, nullptr);
  // The placeholder's trajectories keep the point for the trial that fills them.
  VTreeNode* waiting = FindFolderOfType(placeholder, element_type::kTrajectories);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->GetDataCount(), 0);
  EXPECT_EQ(waiting->GetKeptPointCount(), 1u) << "the template lost the point";

  VTreeNode* filled = ApplyToThePlaceholder(*made, real_);
  ASSERT_NE(filled, nullptr);
  VDataPercentMarker* point = PointIn(filled, "Between");
  ASSERT_NE(point, nullptr) << "the filled trial lost the point";
  EXPECT_EQ(point->GetPercentage(), 250);
  ExpectOnTheRealTrial(*point, names);
  EXPECT_TRUE(ShowsThePoint(*made, *point)) << "the template's 3-D pane";

  // Saved, the program started again and the report opened: the point is the same.
  point = SavedAndReopened(*made);
  ASSERT_NE(point, nullptr) << "the reopened report lost the point";
  ExpectOnTheRealTrial(*point, names);
}

// The trial that fills the placeholder holds the same markers as the walk in another order: the
// point lies between the markers of the names it was made between, also after a save and a
// reopening.
TEST_F(TemplatePointTest, APointFollowsItsMarkersByNameOnATrialOfAnotherOrder) {
  const std::string reversed = home().path() + "/trials/Reversed.c3d";
  WriteRealTrial(reversed, true);
  const std::array<std::string, 2> names = WalkWithPoint();
  ASSERT_FALSE(names[0].empty()) << "the point was not made";
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial_);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  VTreeNode* filled = ApplyToThePlaceholder(*made, reversed);
  ASSERT_NE(filled, nullptr);
  VDataPercentMarker* point = PointIn(filled, "Between");
  ASSERT_NE(point, nullptr) << "the filled trial lost the point";
  ASSERT_NE(point->GetSourceA(), nullptr);
  ASSERT_NE(point->GetSourceB(), nullptr);
  EXPECT_EQ(point->GetSourceA()->GetDisplayName(), names[0]);
  EXPECT_EQ(point->GetSourceB()->GetDisplayName(), names[1]);
  ExpectOnTheRealTrial(*point, names, std::source_location::current(), reversed);

  point = SavedAndReopened(*made);
  ASSERT_NE(point, nullptr) << "the reopened report lost the point";
  ExpectOnTheRealTrial(*point, names, std::source_location::current(), reversed);
}

// The trial that fills the placeholder lacks one of the markers the point was made between: the
// import says which point shows no values, where the point stood in the data bar and the 3-D pane
// without values and without a word.
TEST_F(TemplatePointTest, APointWhoseMarkerTheFillingTrialLacksIsSaidAtTheImport) {
  const std::array<std::string, 2> names = WalkWithPoint();
  ASSERT_FALSE(names[0].empty()) << "the point was not made";
  const std::string lacking = home().path() + "/trials/Lacking.c3d";
  WriteRealTrial(lacking, false, names[1]);
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial_);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  VTreeNode* waiting = Placeholder(*made);
  ASSERT_NE(waiting, nullptr);
  shell::testing::AnswerImportToPlaceholder(prompts(), lacking, waiting->GetDisplayName());
  prompts()
      .expect_message_box()
      .with_text("The virtual point Between of the template shows no values")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(Choose(VFileManager::kCommandImportFile));
  ui::pump_pending();
  VTreeNode* filled = shell::testing::ImportedTrial(lacking, std::source_location::current());
  ASSERT_NE(filled, nullptr);
  EXPECT_TRUE(prompts().verify());
  VDataPercentMarker* point = PointIn(filled, "Between");
  ASSERT_NE(point, nullptr);
  EXPECT_FALSE(point->HasValues());
}

// A report made from the template is saved as the template again, its placeholder still waiting:
// the report, saved and opened again, keeps the point for the trial that fills it, and so does a
// report made from the template written anew.
TEST_F(TemplatePointTest, AReportSavedAsItsTemplateAgainKeepsThePoint) {
  const std::array<std::string, 2> names = WalkWithPoint();
  ASSERT_FALSE(names[0].empty()) << "the point was not made";
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial_);
  VValdrinViewerDoc* run = NewFromTemplate(path, "Run");
  ASSERT_NE(run, nullptr);
  // Save As Template, the template's file picked again, the placeholders as they are.
  prompts().expect_file_save().pick_file(path);
  prompts().expect_message_box().with_text("already exists").answer(plat::prompt::kAnswerYes);
  prompts().expect_dialog(VDlgPlaceholder::kTemplateId).answer(plat::dlg::kIdOk);
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  ASSERT_NE(Placeholder(*run), nullptr);

  const std::string folder = run->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  RestartProgram();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  VTreeNode* filled = ApplyToThePlaceholder(*reopened, real_);
  ASSERT_NE(filled, nullptr);
  VDataPercentMarker* point = PointIn(filled, "Between");
  ASSERT_NE(point, nullptr) << "the report lost the point";
  ExpectOnTheRealTrial(*point, names);

  VValdrinViewerDoc* again = NewFromTemplate(path, "Again");
  ASSERT_NE(again, nullptr);
  filled = ApplyToThePlaceholder(*again, real_);
  ASSERT_NE(filled, nullptr);
  point = PointIn(filled, "Between");
  ASSERT_NE(point, nullptr) << "the template written anew lost the point";
  ExpectOnTheRealTrial(*point, names);
}

// The same template made into a report while the data-management control's session holds the
// trial: the trial fills the placeholder as the report is made, and the point computes on it,
// while the report the template was made from, open beside it, keeps its own.
TEST_F(TemplatePointTest, APointComputesOnTheSessionsTrialThatFillsThePlaceholder) {
  // Session 10 holds trial 11, the real trial, whose side is Left.
  class Session : public IDataManagementControl {
   public:
    std::string folder;
    std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                       const std::string& section,
                                                       const std::string& field) override {
      if (node_file == GetTNFNodePath(11) && section == "TRIAL_INFO" && field == "SIDE")
        return std::string("Left");
      return std::nullopt;
    }
    int32_t GetActiveNode() override { return 10; }
    std::string GetTNFNodePath(int32_t node) override { return GetNodePath(node) + ".tnf"; }
    std::string GetNodePath(int32_t node) override {
      return node == 11 ? folder + "/Real" : folder;
    }
    std::string GetNodeType(int32_t node) override { return node == 10 ? "SESSION" : "TRIAL"; }
    int32_t FindFirstChild(int32_t node, const std::string& type) override {
      return node == 10 && type == "TRIAL" ? 11 : 0;
    }
  } session;
  session.folder = fs::path(real_).parent_path().string();

  const std::array<std::string, 2> names = WalkWithPoint();
  ASSERT_FALSE(names[0].empty()) << "the point was not made";
  VDataPercentMarker* own = PointIn(markers_, "Between");
  ASSERT_NE(own, nullptr);
  const C3Vector before = VVector(own->GetValueAt(10)).GetVector();
  trial_->SetInfoAttribute("SIDE", "Left");
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial_);

  ScopedDataManagementControl installed(session);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, report_);
  VDataPercentMarker* point = PointIn(made->GetRoot(), "Between");
  ASSERT_NE(point, nullptr) << "the filled trial lost the point";
  ExpectOnTheRealTrial(*point, names);
  EXPECT_TRUE(ShowsThePoint(*made, *point)) << "the template's 3-D pane";
  const C3Vector after = VVector(own->GetValueAt(10)).GetVector();
  for (int c = 0; c < 3; ++c) EXPECT_EQ(after[c], before[c]) << "the walk's own point moved";
}

}  // namespace
