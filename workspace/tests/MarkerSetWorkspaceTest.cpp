// A marker set in the workspace pane of the running authoring program: the C3D sample imported
// with Data > Import File, an MKR marker set of its labels imported into the subject's display
// sets as the trial import does, the set shown from the data bar in a workspace pane,
// the marker-set segment posed from its markers as the clock moves, the set's settings pushed to
// its sticks and segments, and the same visuals back after the report is saved and reopened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VTreeNodeSubject.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/fw/Application.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/VAppearenceOrthogonal.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dDisplaySet.h"
#include "scene3d/VVisualS3dMKR.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "subjectmodel/VKinematicSegment.h"
#include "views/VDlgAppearenceDisplaySet.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

class MarkerSetWorkspaceTest : public WorkspaceReportFixture {
 protected:
  // The walker's trial imported, and her marker set imported into her subject, chosen in the
  // data bar as a person chooses it; her subject (null when a step failed).
  VTreeNode* ImportWalkerWithHerMarkerSet() {
    VTreeNode* trial = ImportTrial("model/Walk.c3d");
    if (trial == nullptr) return nullptr;
    VTreeNode* subject = nullptr;
    for (int32_t i = 0; i < trial->GetChildCount() && !subject; ++i)
      subject = dynamic_cast<VTreeNodeSubject*>(trial->GetChild(i));
    if (subject == nullptr || !ClickFolder(subject)) return nullptr;
    if (!ImportFile(plat::testkit::test_data_path("model/Jane.mkr"))) return nullptr;
    return subject;
  }
};

// The names of the first trajectories of the folder that hold a value at the frame.
std::vector<std::string> LabelsWithValues(VTreeNode& trajectories, int32_t frame, size_t count) {
  std::vector<std::string> labels;
  for (int32_t i = 0; i < trajectories.GetDataCount() && labels.size() < count; ++i) {
    VData* data = trajectories.GetData(i);
    if (data->GetValueAt(frame).IsSet()) labels.push_back(data->GetName(false));
  }
  return labels;
}

bool SameMatrix(const C3Matrix& a, const C3Matrix& b) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (std::fabs(a[row][column] - b[row][column]) > 1e-9) return false;
    }
  }
  return true;
}

TEST_F(MarkerSetWorkspaceTest, AMarkerSetsSticksAndSegmentsFollowTheClockAndSurviveReopening) {
  const std::string folder = ReportsFolder() + "/MarkerSet";
  VValdrinViewerDoc* report = NewReport("MarkerSet");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VTreeNode* trajectories = FindFolderOfType(trial, element_type::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  // The sample names no subject: a subject is made for it, shown in the data bar, and the
  // marker set imported into it finds the trial's trajectories from there.
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  subject->SetName("Pat");
  trial->AddChild(subject.get(), true);
  trial->GetDataSource()->UpdateDataBar(nullptr, true);

  // A marker set of the trial's own labels: one segment of four markers, one of three (which
  // has no lateral marker and so no picture), and two sticks.
  const int32_t middle = trajectories->GetData(0)->GetValueCount() / 2;
  const std::vector<std::string> l = LabelsWithValues(*trajectories, middle, 6);
  ASSERT_EQ(l.size(), 6u);
  const std::string text = "!MKR#2\r\n" + l[0] + "\r\n" + l[1] + "\r\n" + l[2] + "\r\n" + l[3] +
                           "\r\n" + l[4] + "\r\n" + l[5] + "\r\n" + "Trunk = " + l[0] + ", " +
                           l[1] + ", " + l[2] + ", " + l[3] + "\r\n" + "Head = " + l[3] + ", " +
                           l[4] + ", " + l[5] + "\r\n" + l[0] + ", " + l[4] + "\r\n" + l[1] + ", " +
                           l[5] + "\r\n";
  const std::string path = home().write_file("reports/Eb015pi.mkr", text);
  // Data > Import File with the subject selected in the data bar puts the set into its Display
  // Sets folder.
  ASSERT_TRUE(ClickFolder(subject.get()));
  ASSERT_TRUE(ImportFile(path));
  VTreeNode* display_sets = FindFolderOfType(subject.get(), element_type::kDisplaySets);
  ASSERT_NE(display_sets, nullptr);
  ASSERT_EQ(display_sets->GetDataCount(), 1);
  ASSERT_NE(dynamic_cast<VDataTimeMKRDisplaySet*>(display_sets->GetData(0)), nullptr);

  // A double click on the marker set's row in the data bar: the report frame makes the
  // workspace pane and shows the set in it.
  VViewWorkspace* view = ShowObject(*report, display_sets->GetData(0));
  ASSERT_NE(view, nullptr);
  // The first paint hangs the visuals in the scene.
  Picture(*view, "workspace-marker-set-shown");
  std::vector<VVisualS3dMKRDisplaySet*> sets;
  std::vector<VVisualS3dMKRSegment*> segments;
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sets);
  CollectVisuals(view->GetRoot(), segments);
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sticks.size(), 2u);
  ASSERT_EQ(segments.size(), 1u) << "a segment without a lateral marker has no picture";
  VVisualS3dMKRSegment* trunk = segments[0];
  EXPECT_EQ(trunk->GetName(), "Trunk");
  EXPECT_EQ(trunk->GetShape(), VVisualS3dMKRSegment::kShapeDiamond);
  ASSERT_NE(trunk->GetAppearance(), nullptr);
  EXPECT_EQ(trunk->GetParentVisual(), sets[0]);
  EXPECT_EQ(sets[0]->GetParentVisual()->GetName(), trial->GetPath(false, 0))
      << "the set hangs under its trial's subject";

  // The clock moves the segment: its picture takes the pose of its markers at each frame.
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  VUnit* seconds = clock->GetStartTime().GetUnit();
  const double start = clock->GetStartTime().AsDouble();
  const double end = clock->GetEndTime().AsDouble();
  C3Matrix first_pose;
  bool moved = false;
  for (double t : {start + (end - start) * 0.4, start + (end - start) * 0.6}) {
    ASSERT_TRUE(clock->SetTime(VDouble(t, seconds)));
    ASSERT_TRUE(trunk->IsPlaced());
    C3Matrix pose;
    ASSERT_TRUE(trunk->ComputePose(trunk->GetFrame(), pose));
    EXPECT_TRUE(SameMatrix(trunk->GetAppearance()->GetNode()->GetTransform(), pose));
    if (t != start + (end - start) * 0.4) moved = !SameMatrix(pose, first_pose);
    first_pose = pose;
  }
  EXPECT_TRUE(moved);
  for (VVisualS3dStick* stick : sticks) EXPECT_TRUE(stick->IsPlaced());
  auto before = Picture(*view, "workspace-marker-set");

  // The set's settings reach its children.
  sets[0]->SetSegmentStyle(VVisualS3dMKRSegment::kShapeTruncatedCone, std::string());
  EXPECT_EQ(trunk->GetShape(), VVisualS3dMKRSegment::kShapeTruncatedCone);
  EXPECT_EQ(trunk->GetDrawMode(), 4);
  EXPECT_NE(dynamic_cast<VAppearenceOrthogonalTruncatedCone*>(trunk->GetAppearance()), nullptr);
  // "Appearence Settings..." of the set (its "Display Set" pop-up, offered while a visual of it is
  // picked) opens its sheet: line sticks of 40 per cent of their length, at half the marker
  // separation.
  ClickVisual(*view, *trunk, false);
  prompts().expect_dialog(0).drive([](plat::dlg::DialogDriver& d) {
    EXPECT_FALSE(d.exists(plat::dlg::PropertySheet::kApplyId));
    ASSERT_TRUE(d.set_check(VDlgAppearenceDisplaySet::kLines, true));
    ASSERT_TRUE(d.set_check(VDlgAppearenceDisplaySet::kProportionalWidth, true));
    ASSERT_TRUE(d.set_text(VDlgAppearenceDisplaySet::kPercentWidthEdit, "40"));
    ASSERT_TRUE(d.set_text(VDlgAppearenceDisplaySet::kLengthEdit, "50"));
    d.click(plat::dlg::kIdOk);
  });
  Command(*view, resources::ids::kDisplaySetAppearance);
  EXPECT_EQ(sets[0]->FindSelected(), nullptr);
  EXPECT_EQ(sets[0]->GetStickShape(), VVisualS3dDisplaySet::kStickLine);
  EXPECT_EQ(sets[0]->GetStickMode(), 1);
  EXPECT_DOUBLE_EQ(sets[0]->GetRelativeThickness(), 0.4);
  EXPECT_DOUBLE_EQ(sets[0]->GetLengthFraction(), 0.5);
  for (VVisualS3dStick* stick : sticks) {
    EXPECT_EQ(stick->GetStyle(), VVisualS3dDisplaySet::kStickLine);
    EXPECT_TRUE(stick->IsPlaced());
  }
  Picture(*view, "workspace-marker-set-styled");

  // "Appearence Settings..." of the selected segment opens the segment dialog: a box is chosen.
  ClickVisual(*view, *trunk, false);
  prompts()
      .expect_dialog(280)
      .drive([](plat::dlg::DialogDriver& d) { ASSERT_TRUE(d.set_check(1031, true)); })
      .answer(plat::dlg::kIdOk);
  Command(*view, resources::ids::kSegmentAppearance);
  EXPECT_EQ(trunk->GetShape(), VVisualS3dMKRSegment::kShapeBox);
  EXPECT_NE(dynamic_cast<VAppearenceOrthogonalBox*>(trunk->GetAppearance()), nullptr);
  Click(*view, EmptySpot(), 0);

  // Saved and opened again: the set, its segment and sticks come back with their settings.
  // File > Save, then File > Close.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report->GetModified(), 0);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-marker-set-reopened");
  sets.clear();
  segments.clear();
  sticks.clear();
  CollectVisuals(view->GetRoot(), sets);
  CollectVisuals(view->GetRoot(), segments);
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(sticks.size(), 2u);
  EXPECT_EQ(sets[0]->GetSegmentShape(), VVisualS3dMKRSegment::kShapeTruncatedCone);
  EXPECT_EQ(sets[0]->GetStickShape(), VVisualS3dDisplaySet::kStickLine);
  EXPECT_DOUBLE_EQ(sets[0]->GetLengthFraction(), 0.5);
  EXPECT_EQ(sets[0]->GetStickMode(), 1);
  EXPECT_DOUBLE_EQ(sets[0]->GetRelativeThickness(), 0.4);
  EXPECT_NE(dynamic_cast<VDataTimeMKRDisplaySet*>(sets[0]->GetData()), nullptr)
      << "the set observes the marker set the report rebuilt";
  EXPECT_EQ(segments[0]->GetShape(), VVisualS3dMKRSegment::kShapeBox) << "its own choice";
  ASSERT_NE(segments[0]->GetProximal(), nullptr);
  ASSERT_NE(segments[0]->GetLateral(), nullptr);
  ASSERT_TRUE(report->GetTimeManager()->SetTime(VDouble(start + (end - start) * 0.6, seconds)));
  plat::ui::pump_pending();
  EXPECT_TRUE(segments[0]->IsPlaced());
  EXPECT_TRUE(SameMatrix(segments[0]->GetAppearance()->GetNode()->GetTransform(), first_pose));
  for (VVisualS3dStick* stick : sticks) EXPECT_EQ(stick->GetStyle(), 2);
  Picture(*view, "workspace-marker-set-reopened");
}

TEST_F(MarkerSetWorkspaceTest,
       ABonesCharacterShowsItsSegmentsMarkersAndSticksAndSurvivesReopening) {
  const std::string folder = ReportsFolder() + "/Bones";
  VValdrinViewerDoc* report = NewReport("Bones");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VRef<VTreeNode> trajectories(FindFolderOfType(trial, element_type::kTrajectories));
  ASSERT_NE(trajectories.get(), nullptr);
  // A trial of a named subject keeps its trajectories and display sets in the subject's folder.
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  subject->SetName("Pat");
  trial->AddChild(subject.get(), true);
  trajectories->GetParent()->RemoveChild(trajectories.get());
  subject->AddChild(trajectories.get(), true);

  // The marker set's bones become the subject's skeleton: one segment of four labels, its
  // autolabel ring of three markers and three sticks.
  const int32_t middle = trajectories->GetData(0)->GetValueCount() / 2;
  std::vector<std::string> l = LabelsWithValues(*trajectories, middle, 7);
  ASSERT_EQ(l.size(), 7u);
  // A model segment finds its origin and axis markers among the subject's own data, by the last
  // letters of their names; the autolabel markers find theirs in the Trajectories folder.
  const char* kinds[] = {"O", "A", "L", "P"};
  for (size_t i = 0; i < 4; ++i) {
    VRef<VData> marker(trajectories->FindData(l[3 + i], false, false));
    ASSERT_NE(marker.get(), nullptr);
    ASSERT_TRUE(trajectories->RemoveElement(marker.get()));
    l[3 + i] = "Trunk" + std::string(kinds[i]);
    marker->SetName(l[3 + i]);
    subject->AddData(marker.get());
  }
  const std::string text = "!MKR#2\r\n[Bones]\r\n" + l[3] + "\r\n" + l[4] + "\r\n" + l[5] + "\r\n" +
                           l[6] + "\r\nTrunk = " + l[3] + ", " + l[4] + ", " + l[5] + ", " + l[6] +
                           "\r\n[AutoLabel]\r\n" + l[0] + "\r\n" + l[1] + "\r\n" + l[2] +
                           "\r\nTrunk = " + l[0] + ", " + l[1] + ", " + l[2] + "\r\n";
  const std::string path = home().write_file("reports/Bones.mkr", text);
  // The subject shown in the data bar and selected there; Data > Import File puts the marker set
  // into it and makes its skeleton.
  trial->GetDataSource()->UpdateDataBar(nullptr, true);
  ASSERT_TRUE(ClickFolder(subject.get()));
  ASSERT_TRUE(ImportFile(path));
  VTreeNode* skeleton = FindFolderOfType(trial, element_type::kSkeleton);
  ASSERT_NE(skeleton, nullptr);

  // "Show Objects" on the skeleton's rows in the data bar: the character's visual in a workspace
  // pane.
  VViewWorkspace* view = ShowObjects(*report, skeleton);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-character-shown");
  std::vector<VVisualS3dCharacter*> characters;
  std::vector<VVisualS3dSegment*> segments;
  std::vector<VVisualS3dMarker*> markers;
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), characters);
  CollectVisuals(view->GetRoot(), segments);
  CollectVisuals(view->GetRoot(), markers);
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(characters.size(), 1u);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(markers.size(), 3u);
  EXPECT_EQ(sticks.size(), 3u);
  EXPECT_EQ(segments[0]->GetParentVisual(), characters[0]);
  for (VVisualS3dStick* stick : sticks)
    EXPECT_EQ(stick->GetStyle(), VVisualS3dDisplaySet::kStickLine);

  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  VUnit* seconds = clock->GetStartTime().GetUnit();
  const double at = clock->GetStartTime().AsDouble() +
                    (clock->GetEndTime().AsDouble() - clock->GetStartTime().AsDouble()) * 0.5;
  ASSERT_TRUE(clock->SetTime(VDouble(at, seconds)));
  EXPECT_TRUE(segments[0]->IsPlaced()) << "posed by its four trajectories";
  for (VVisualS3dMarker* marker : markers) EXPECT_TRUE(marker->IsPlaced());
  characters[0]->SetSegmentStyle(VVisualS3dSegment::kStyleDiamond, std::string());
  EXPECT_EQ(segments[0]->GetStyle(), VVisualS3dSegment::kStyleDiamond);
  Picture(*view, "workspace-character");

  // File > Save, then File > Close.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report->GetModified(), 0);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-character-reopened");
  characters.clear();
  segments.clear();
  markers.clear();
  sticks.clear();
  CollectVisuals(view->GetRoot(), characters);
  CollectVisuals(view->GetRoot(), segments);
  CollectVisuals(view->GetRoot(), markers);
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(characters.size(), 1u);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(markers.size(), 3u);
  EXPECT_EQ(sticks.size(), 3u);
  EXPECT_EQ(characters[0]->GetSegmentShape(), VVisualS3dSegment::kStyleDiamond);
  EXPECT_EQ(segments[0]->GetStyle(), VVisualS3dSegment::kStyleDiamond);
  ASSERT_NE(segments[0]->GetData(), nullptr);
  ASSERT_TRUE(report->GetTimeManager()->SetTime(VDouble(at, seconds)));
  EXPECT_TRUE(segments[0]->IsPlaced());
}

// The visuals of the tree that a person can show the trajectory of, in the tree's order.
std::vector<VVisualS3d*> WithTrajectories(VVisual* root) {
  std::vector<VVisualS3d*> all;
  CollectVisuals(root, all);
  std::vector<VVisualS3d*> able;
  for (VVisualS3d* visual : all) {
    if (visual->CanShowTrajectory()) able.push_back(visual);
  }
  return able;
}

std::vector<VVisualS3dTrajectory*> TrajectoriesOf(VVisualS3d& owner) {
  std::vector<VVisualS3dTrajectory*> found;
  for (int32_t i = 0; i < owner.GetChildCount(); ++i) {
    if (auto* trajectory = dynamic_cast<VVisualS3dTrajectory*>(owner.ChildAt(i)))
      found.push_back(trajectory);
  }
  return found;
}

TEST_F(MarkerSetWorkspaceTest, ATrajectoryShownFromTheSetsPaneIsThereAfterReopening) {
  const std::string folder = ReportsFolder() + "/Jane";
  VValdrinViewerDoc* report = NewReport("Jane");
  ASSERT_NE(report, nullptr);
  VTreeNode* subject = ImportWalkerWithHerMarkerSet();
  ASSERT_NE(subject, nullptr);
  VTreeNode* display_sets = FindFolderOfType(subject, element_type::kDisplaySets);
  ASSERT_NE(display_sets, nullptr);
  VData* jane = display_sets->FindData("Jane", false, false);
  ASSERT_NE(jane, nullptr);
  VViewWorkspace* view = ShowObject(*report, jane);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-jane-shown");

  // Object > Show Trajectory on the set's first stick and on its first segment: their paths are
  // drawn.
  const std::vector<std::string> codes = {"STK", "MSG"};
  auto first_of = [](VVisual* root, const std::string& code) -> VVisualS3d* {
    for (VVisualS3d* visual : WithTrajectories(root)) {
      if (visual->GetClassCode() == code) return visual;
    }
    return nullptr;
  };
  std::vector<size_t> shown;
  for (const std::string& code : codes) {
    VVisualS3d* picked = first_of(view->GetRoot(), code);
    ASSERT_NE(picked, nullptr) << code;
    ClickVisual(*view, *picked, false);
    ASSERT_EQ(picked->GetSelected(), 1) << code;
    Command(*view, VVisualS3d::kCommandShowTrajectory);
    shown.push_back(TrajectoriesOf(*picked).size());
    EXPECT_GT(shown.back(), 0u) << code;
    for (VVisualS3dTrajectory* trajectory : TrajectoriesOf(*picked)) {
      ASSERT_NE(trajectory->GetAppearance(), nullptr) << code;
      EXPECT_NE(trajectory->GetAppearance()->GetNode()->GetScene(), nullptr) << code;
    }
    Click(*view, EmptySpot(), 0);
  }
  // The paths stay on screen while the clock moves: they show the whole walk at every time.
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  VUnit* seconds = clock->GetStartTime().GetUnit();
  const double start = clock->GetStartTime().AsDouble();
  const double end = clock->GetEndTime().AsDouble();
  ASSERT_TRUE(clock->SetTime(VDouble(start + (end - start) * 0.7, seconds)));
  plat::ui::pump_pending();
  for (const std::string& code : codes) {
    for (VVisualS3dTrajectory* trajectory : TrajectoriesOf(*first_of(view->GetRoot(), code)))
      EXPECT_TRUE(trajectory->IsPlaced() && trajectory->IsVisible()) << code;
  }
  Picture(*view, "workspace-jane-trajectories");

  // File > Save, then File > Close, and the report opened again: the same visuals show their
  // paths.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-jane-reopened");
  for (size_t i = 0; i < codes.size(); ++i) {
    VVisualS3d* again = first_of(view->GetRoot(), codes[i]);
    ASSERT_NE(again, nullptr) << codes[i];
    const std::vector<VVisualS3dTrajectory*> paths = TrajectoriesOf(*again);
    EXPECT_EQ(paths.size(), shown[i]) << codes[i];
    for (VVisualS3dTrajectory* trajectory : paths) {
      ASSERT_NE(trajectory->GetAppearance(), nullptr) << codes[i];
      EXPECT_NE(trajectory->GetAppearance()->GetNode()->GetScene(), nullptr) << codes[i];
      EXPECT_TRUE(trajectory->IsPlaced() && trajectory->IsVisible()) << codes[i];
    }
  }
  // What shows is the paths: taken away again through the same menu, the picture changes.
  const auto with_paths = Picture(*view, "workspace-jane-reopened");
  for (const std::string& code : codes) {
    VVisualS3d* owner = first_of(view->GetRoot(), code);
    ClickVisual(*view, *owner, false);
    Command(*view, VVisualS3d::kCommandShowTrajectory);
    EXPECT_TRUE(TrajectoriesOf(*owner).empty()) << code;
    Click(*view, EmptySpot(), 0);
  }
  const auto without = Picture(*view, "workspace-jane-path-removed");
  ASSERT_EQ(with_paths->width(), without->width());
  ASSERT_EQ(with_paths->height(), without->height());
  int32_t changed = 0;
  for (int32_t y = 0; y < without->height(); ++y) {
    for (int32_t x = 0; x < without->width(); ++x)
      changed += with_paths->pixel(x, y) != without->pixel(x, y);
  }
  EXPECT_GT(changed, 20);
}

// The topmost row of the picture that holds anything but the background; the height when none.
int32_t TopDrawnRow(const plat::gfx::Bitmap& picture) {
  const uint32_t background = picture.pixel(0, 0);
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != background) return y;
    }
  }
  return picture.height();
}

// The walker's model file names no bounds for her segments: each segment's box takes the
// default, a tenth of the segment's length either side of its axis and its length along it, so
// the skeleton is drawn where and as long as the marker set's bones were.
TEST_F(MarkerSetWorkspaceTest, ASubjectModelLoadedOntoTheWalkerDrawsEachSegmentAsLongAsItIs) {
  VValdrinViewerDoc* report = NewReport("JaneModel");
  ASSERT_NE(report, nullptr);
  VTreeNode* subject = ImportWalkerWithHerMarkerSet();
  ASSERT_NE(subject, nullptr);
  VTreeNode* skeleton = FindFolderOfType(subject, element_type::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  VViewWorkspace* view = ShowObjects(*report, skeleton);
  ASSERT_NE(view, nullptr);
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  VUnit* seconds = clock->GetStartTime().GetUnit();
  const double middle = (clock->GetStartTime().AsDouble() + clock->GetEndTime().AsDouble()) / 2;
  ASSERT_TRUE(clock->SetTime(VDouble(middle, seconds)));
  const auto bones = Picture(*view, "workspace-jane-bones");
  const int32_t bones_top = TopDrawnRow(*bones);
  ASSERT_LT(bones_top, bones->height());

  // File > Load Subject Model... with her model file, Yes to replacing her skeleton, No to
  // scaling it.
  ASSERT_TRUE(ClickFolder(subject));
  prompts().expect_file_open().pick_file(plat::testkit::test_data_path("model/Jane.qsk"));
  prompts()
      .expect_message_box(resources::ids::kModelReplaceFolder)
      .answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(resources::ids::kModelScaleQuestion).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
  ASSERT_TRUE(clock->SetTime(VDouble(middle, seconds)));
  plat::ui::pump_pending();

  std::vector<VVisualS3dSegment*> segments;
  CollectVisuals(view->GetRoot(), segments);
  ASSERT_EQ(segments.size(), 7u);
  for (VVisualS3dSegment* segment : segments) {
    auto* model = dynamic_cast<VKinematicSegment*>(segment->GetData());
    ASSERT_NE(model, nullptr) << segment->GetName();
    VVector low;
    VVector high;
    model->GetBounds(low, high);
    const C3Vector expected_low(-0.1, -0.1, 0.0);
    const C3Vector expected_high(0.1, 0.1, 1.0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(low.GetVector()[i], expected_low[i], 1e-9) << segment->GetName() << " " << i;
      EXPECT_NEAR(high.GetVector()[i], expected_high[i], 1e-9) << segment->GetName() << " " << i;
    }
    EXPECT_TRUE(segment->IsPlaced()) << segment->GetName();
  }
  const auto model = Picture(*view, "workspace-jane-model");
  EXPECT_NEAR(TopDrawnRow(*model), bones_top, 2) << "the skeleton reaches as high as her bones";
}

}  // namespace
