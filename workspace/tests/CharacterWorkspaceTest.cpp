// A subject's skeleton in the workspace pane of the running authoring program: the C3D sample
// imported with Data > Import File, two bones of an MKR file made into the subject's model as
// the trial import does, the character shown from the data bar; "Show Angles" between its two
// selected segments plotted in the report's graph pane in the chosen Euler order, and a segment
// that a later model edit adds shown beside the others, also after the report is reopened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTreeNodeSubject.h"
#include "derived/VDataFunctionCalcEuler.h"
#include "platform/fw/Application.h"
#include "platform/menu/MenuSnapshot.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VVisualS3dDisplaySet.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataSegment.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;

class CharacterWorkspaceTest : public WorkspacePickFixture {
 protected:
  // The report with the sample's subject "Pat" whose skeleton has the bones "Trunk" and
  // "Thigh", each defined by four of the sample's markers renamed <bone>O, A, L and P, shown in
  // a workspace pane.
  VViewWorkspace* ShowSkeleton() {
    folder_ = home().path() + "/reports/Skeleton";
    {
      VValdrinViewerDoc empty;
      if (!empty.OnSaveDocument(folder_)) return Fail("an empty report");
    }
    RemoveOpenReportFolder(folder_);
    report_ = OpenReport(folder_);
    if (!report_) return Fail("the report opened");
    trial_ = ImportTrial();
    if (!trial_) return Fail("the sample imported");
    VRef<VTreeNode> trajectories(FindFolderOfType(trial_, element_type::kTrajectories));
    if (!trajectories) return Fail("the sample's trajectories");
    VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
    subject->SetName("Pat");
    trial_->AddChild(subject.get(), true);
    trajectories->GetParent()->RemoveChild(trajectories.get());
    subject->AddChild(trajectories.get(), true);

    middle_ = trajectories->GetData(0)->GetValueCount() / 2;
    std::string text = "!MKR#2\r\n[Bones]\r\n";
    std::string lines;
    size_t taken = 0;
    for (const char* bone : {"Trunk", "Thigh"}) {
      lines += std::string(bone) + " =";
      for (const char* kind : {"O", "A", "L", "P"}) {
        // The next marker with a value in the middle of the trial.
        VRef<VData> marker;
        while (taken < static_cast<size_t>(trajectories->GetDataCount()) && !marker) {
          VData* data = trajectories->GetData(static_cast<int32_t>(taken++));
          if (data->GetValueAt(middle_).IsSet()) marker = VRef<VData>(data);
        }
        if (!marker || !trajectories->RemoveElement(marker.get()))
          return Fail("a marker for each bone");
        const std::string name = std::string(bone) + kind;
        marker->SetName(name);
        subject->AddData(marker.get());
        text += name + "\r\n";
        lines += std::string(kind[0] == 'O' ? " " : ", ") + name;
      }
      lines += "\r\n";
    }
    // The trunk's ring of three other markers, as a marker set's autolabel section gives it.
    std::string ring_labels;
    std::string ring;
    for (int32_t i = 0, n = 0; i < trajectories->GetDataCount() && n < 3; ++i) {
      VData* data = trajectories->GetData(i);
      if (!data->GetValueAt(middle_).IsSet()) continue;
      ring_labels += data->GetName(false) + "\r\n";
      ring += (n++ == 0 ? " " : ", ") + data->GetName(false);
    }
    lines += "[AutoLabel]\r\n" + ring_labels + "Trunk =" + ring + "\r\n";
    const std::string path = home().write_file("reports/Skeleton.mkr", text + lines);
    // The subject shown in the data bar and selected there; Data > Import File puts the marker
    // set into it and makes its skeleton.
    trial_->GetDataSource()->UpdateDataBar(nullptr, true);
    if (!ClickFolder(subject.get()) || !ImportFile(path)) return Fail("the marker set imported");
    skeleton_ = FindFolderOfType(trial_, element_type::kSkeleton);
    if (!skeleton_) return Fail("the subject's skeleton");
    // "Show Objects" on the skeleton's rows in the data bar.
    VViewWorkspace* view = ShowObjects(*report_, skeleton_);
    if (!view) return Fail("the skeleton in a workspace pane");
    // The first picture gives the report's clock the time range of what the pane shows.
    Picture(*view, "workspace-skeleton");
    VValdrinTimeManager* clock = report_->GetTimeManager();
    clock->Stop();
    const double start = clock->GetStartTime().AsDouble();
    const double at = start + (clock->GetEndTime().AsDouble() - start) * 0.5;
    if (!clock->SetTime(VDouble(at, clock->GetStartTime().GetUnit())))
      return Fail("the clock in the middle of the trial");
    return view;
  }

  static VViewWorkspace* Fail(const char* step) {
    ADD_FAILURE() << "the skeleton is not shown: " << step;
    return nullptr;
  }

  static std::vector<VVisualS3dSegment*> Segments(VViewWorkspace& view) {
    std::vector<VVisualS3dSegment*> segments;
    CollectVisuals(view.GetRoot(), segments);
    return segments;
  }

  std::string folder_;
  VTreeNode* skeleton_ = nullptr;
  int32_t middle_ = 0;
};

TEST_F(CharacterWorkspaceTest, ShowAnglesPlotsTheEulerAnglesBetweenTwoSelectedSegments) {
  VViewWorkspace* view = ShowSkeleton();
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dSegment*> segments = Segments(*view);
  ASSERT_EQ(segments.size(), 2u);
  ASSERT_NE(dynamic_cast<VVisualS3dCharacter*>(segments[0]->GetParentVisual()), nullptr);
  for (VVisualS3dSegment* segment : segments) EXPECT_TRUE(segment->IsPlaced());

  // One selected segment: nothing to measure against; the set's "Show Angles" is greyed, and
  // nothing is plotted.
  ClickVisual(*view, *segments[1], false);
  plat::menu::MenuSnapshot menu = PaneMenu(*view);
  ASSERT_NE(menu.find(ids::kWorkspaceShowAngles), nullptr) << menu.to_string();
  EXPECT_FALSE(menu.can_choose(ids::kWorkspaceShowAngles));
  EXPECT_TRUE(GraphTraces().empty());

  // Two: the set's "Show Angles" is a plain item for a recorded trial's segments (the Euler
  // orders' pop-up is a live set's), and plots the three angles of the first segment (in the
  // set's order) against the second, in the graph's default order YXZ; each has a value.
  ClickVisual(*view, *segments[0], true);
  menu = PaneMenu(*view);
  EXPECT_TRUE(menu.can_choose(ids::kWorkspaceShowAngles)) << menu.to_string();
  EXPECT_EQ(menu.find(ids::kShowAnglesZYX), nullptr) << menu.to_string();
  Choose(*view, ids::kWorkspaceShowAngles);
  std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), 3u);
  for (size_t i = 0; i < traces.size(); ++i) {
    EXPECT_EQ(traces[i]->GetData(), segments[0]->GetData());
    auto* euler = dynamic_cast<VDataFunctionCalcEuler*>(traces[i]->GetFunction());
    ASSERT_NE(euler, nullptr);
    EXPECT_EQ(euler->GetReference(), segments[1]->GetData());
    EXPECT_EQ(euler->GetOrder(), VDataFunctionCalcEuler::kYXZ);
    EXPECT_EQ(euler->GetComponent(), static_cast<int32_t>(i) + 1);
    const VType* angle = euler->Evaluate(*segments[0]->GetData(), middle_, false);
    ASSERT_NE(angle, nullptr);
    EXPECT_TRUE(angle->IsSet()) << "the angle between two posed segments";
  }
}

TEST_F(CharacterWorkspaceTest, ASegmentAModelEditAddsIsShownAndKeptThroughReopening) {
  VViewWorkspace* view = ShowSkeleton();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dSegment*> before = Segments(*view);
  ASSERT_EQ(before.size(), 2u);
  auto* character =
      dynamic_cast<VDataCharacter*>(skeleton_->FindDataOfType(element_type::kSkeleton));
  ASSERT_NE(character, nullptr);

  // The model gains a segment under the trunk (on the trunk's markers), and the program tells
  // the model's character that its model was edited, as loading a model file does.
  VTreeNode* trunk = skeleton_->FindNode("Trunk", true);
  ASSERT_NE(trunk, nullptr);
  VRef<VTreeNodeSegment> pelvis = MakeRef<VTreeNodeSegment>();
  pelvis->SetName("Pelvis");
  trunk->AddChild(pelvis.get(), true);
  auto* data = dynamic_cast<VDataSegment*>(pelvis->GetSegmentData());
  ASSERT_NE(data, nullptr);
  data->SetName("Pelvis");
  data->SetMarkerNames({"TrunkO", "TrunkA", "TrunkL", "TrunkP"});
  trial_->ResolveReferences();
  character->Update(VDataCharacter::kCodeModelEdited, nullptr);

  std::vector<VVisualS3dSegment*> after = Segments(*view);
  ASSERT_EQ(after.size(), 3u) << "the new segment is shown; the others are not made again";
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  VVisualS3dSegment* added = after[2];
  EXPECT_EQ(added->GetData(), data);
  EXPECT_EQ(added->GetParentVisual(), before[0]->GetParentVisual());
  EXPECT_NE(added->GetAppearance(), nullptr) << "in the workspace's scene";
  EXPECT_TRUE(added->IsPlaced()) << "posed at the current time";
  Picture(*view, "workspace-character-edited");

  // A second notice adds nothing more.
  character->Update(VDataCharacter::kCodeModelEdited, nullptr);
  EXPECT_EQ(Segments(*view).size(), 3u);

  // File > Save, then File > Close.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report_->GetModified(), 0);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report_ = OpenReport(folder_);
  ASSERT_NE(report_, nullptr);
  view = FindWorkspace(*report_);
  ASSERT_NE(view, nullptr);
  after = Segments(*view);
  ASSERT_EQ(after.size(), 3u);
  ASSERT_NE(after[2]->GetData(), nullptr);
  EXPECT_EQ(after[2]->GetData()->GetName(false), "Pelvis");
}

}  // namespace
