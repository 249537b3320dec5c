// The real-time tree builder: a static description becomes subject, skeleton, segment and
// trajectory nodes of the application's own tree; frames are written into the live objects; a
// later description reuses what it still names and removes the rest with its visuals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/ValueTestSupport.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/tests/VisualGroupDouble.h"
#include "realtime/IRealTimeApplication.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VCGStreamClient.h"
#include "realtime/VDataRealTimeMarker.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VDataRealTimeTime.h"
#include "realtime/VRTTreeBuilder.h"
#include "realtime/tests/PaneDouble.h"
#include "scene3d/VVisualS3dKinds.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMarker.h"

namespace tree_builder_test {

using namespace QuelmCGStream;

namespace {

namespace et = element_type;

// Stands in for the application: the builder works on this source's tree, and the lock calls are
// logged in order so that a test can see them paired.
class FakeApplication : public IRealTimeApplication {
 public:
  VDataSource& GetRealTimeDataSource() override { return source; }
  void LockDataBarDrawing(bool locked) override { locks.push_back(locked); }

  VDataSource source;
  std::vector<bool> locks;
};

// A parent of 0 means the skeleton. The bounds hold the minimum corner and then the maximum; the
// builder stores a thousandth of them, so -200 becomes -0.2.
SSegmentInfo Segment(uint32_t id, uint32_t parent, const std::string& name) {
  SSegmentInfo segment;
  segment.segment_id = id;
  segment.parent_id = parent;
  segment.name = name;
  segment.bounds = {-100, -200, -300, 100, 200, 300};
  return segment;
}

VSubjectInfo Subject(uint32_t id, const std::string& name, std::vector<SSegmentInfo> segments,
                     std::vector<SMarkerInfo> markers,
                     std::vector<SMarkerAttachment> attachments = {}) {
  VSubjectInfo subject;
  subject.subject_id = id;
  subject.name = name;
  subject.segments = std::move(segments);
  subject.markers = std::move(markers);
  subject.attachments = std::move(attachments);
  return subject;
}

// "Pat": Pelvis (1) < Thigh (2) < Shank (3), listed child first; markers LASI (10) and RKNE (11);
// LASI attached to the pelvis, RKNE to the skeleton, and two attachments nobody has.
VCGStaticObjects PatDescription() {
  VCGStaticObjects description;
  // The tests expect this period to give 100 frames a second, which also names the time object
  // "100 fps".
  description.stream_info.period = 1350000;
  description.subjects.push_back(
      Subject(1, "Pat", {Segment(3, 2, "Shank"), Segment(2, 1, "Thigh"), Segment(1, 0, "Pelvis")},
              {{10, "LASI"}, {11, "RKNE"}}, {{10, 1}, {11, 0}, {99, 1}, {10, 77}}));
  return description;
}

// The child of the folder with that name; null when none.
VTreeNode* Child(VTreeNode* folder, const std::string& name) {
  // A null folder gives null, so calls can be nested, as in Child(Child(skeleton, "Pelvis"),
  // "Thigh"), and a missing level shows up as a null result instead of a crash. Only direct
  // children are searched, and the first of several equal names wins.
  for (int32_t i = 0; folder && i < folder->GetChildCount(); ++i) {
    if (folder->GetChild(i)->GetDisplayName() == name) return folder->GetChild(i);
  }
  return nullptr;
}

// Lists the data objects of the folder in their order, not its child folders. Unlike Child, it
// needs a folder that is not null.
std::vector<std::string> DataNames(VTreeNode* folder) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < folder->GetDataCount(); ++i)
    names.push_back(folder->GetData(i)->GetDisplayName());
  return names;
}

using rttest::PaneDouble;

// Every builder of a test works on the one tree in app_, so a second builder meets what the first
// one left. Builders are local to the test bodies and have ended before TearDown runs.
class RealTimeTreeBuilderTest : public valuetest::ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    RegisterSubjectModelDataClasses();
    RegisterRealTimeDataClasses();
  }
  void TearDown() override {
    // The panes go first, so their visuals let go of the data while it still exists; then the tree
    // is emptied, and only then is the registry released.
    workspace_->Release();
    graph_->Release();
    Root()->DeleteContents();
    VDataClassRegistry::Release();
    ValueTest::TearDown();
  }

  VTreeNode* Root() { return app_.source.GetRoot(); }
  VTreeNode* Pat() { return Child(Root(), "Pat"); }
  VTreeNode* Skeleton(VTreeNode* subject) { return Child(subject, "Skeleton"); }
  VTreeNode* Trajectories(VTreeNode* subject) { return Child(subject, "Trajectories"); }
  // Needs a subject that has a Trajectories folder. The result is null when the name is unknown or
  // the data is not a live marker.
  VDataRealTimeMarker* Marker(VTreeNode* subject, const std::string& name) {
    return dynamic_cast<VDataRealTimeMarker*>(Trajectories(subject)->FindData(name, false, false));
  }
  VDataRealTimeSegment* SegmentData(VTreeNode* folder) {
    // A cast of a null pointer gives null, so a folder that was not found passes through here and
    // comes out as null.
    auto* segment = dynamic_cast<VTreeNodeSegment*>(folder);
    return segment ? dynamic_cast<VDataRealTimeSegment*>(segment->GetSegmentData()) : nullptr;
  }

  FakeApplication app_;
  PaneDouble* graph_ = PaneDouble::Make();
  PaneDouble* workspace_ = PaneDouble::Make();
};

TEST_F(RealTimeTreeBuilderTest, ADescriptionBecomesSubjectSkeletonSegmentAndTrajectoryNodes) {
  // The constructor does the whole build, so the tree can be examined at once.
  VRTTreeBuilder builder(app_, PatDescription());
  // The data bar's drawing is locked once for the build and unlocked once after it; a missing
  // second call would leave it locked.
  EXPECT_EQ(app_.locks, (std::vector<bool>{true, false}));
  EXPECT_EQ(VRTTreeBuilder::GetFrameRate(), 100);

  // The stream's time belongs to no described subject, so it hangs under a subject folder of its
  // own.
  VTreeNode* anonymous = Child(Root(), "Anonymous");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->GetElementType(), et::kSubjectData);
  VTreeNode* time_folder = Child(anonymous, "Time");
  ASSERT_TRUE(time_folder);
  EXPECT_EQ(time_folder->GetElementType(), et::kTime);
  EXPECT_EQ(DataNames(time_folder), (std::vector<std::string>{"100 fps"}));
  EXPECT_EQ(time_folder->GetData(0), builder.GetTimeData());

  VTreeNode* pat = Pat();
  ASSERT_TRUE(pat);
  EXPECT_EQ(pat->GetElementType(), et::kSubjectData);
  VTreeNode* skeleton = Skeleton(pat);
  ASSERT_TRUE(skeleton);
  EXPECT_EQ(skeleton->GetElementType(), et::kSkeleton);
  // The character made for the subject comes first, and the marker attached to segment 0 follows
  // it. Later checks rely on these places, 0 and 1.
  EXPECT_EQ(DataNames(skeleton), (std::vector<std::string>{"Display Set", "RKNE"}));
  auto* character = dynamic_cast<VDataCharacter*>(skeleton->GetData(0));
  ASSERT_TRUE(character);
  EXPECT_EQ(character->GetSubKind(), 1);  // made for live data

  // The child-first records nest parents first.
  VTreeNode* pelvis = Child(skeleton, "Pelvis");
  VTreeNode* thigh = Child(pelvis, "Thigh");
  VTreeNode* shank = Child(thigh, "Shank");
  ASSERT_TRUE(shank);
  EXPECT_EQ(shank->GetElementType(), et::kSegment);
  VDataRealTimeSegment* pelvis_data = SegmentData(pelvis);
  ASSERT_TRUE(pelvis_data);
  EXPECT_EQ(pelvis_data->GetDisplayName(), "Pelvis");
  // The bounds are converted like positions: -200 becomes -0.2 and 300 becomes 0.3.
  EXPECT_DOUBLE_EQ(pelvis_data->GetBoundsMinimum().y, -0.2);
  EXPECT_DOUBLE_EQ(pelvis_data->GetBoundsMaximum().z, 0.3);

  VTreeNode* trajectories = Trajectories(pat);
  ASSERT_TRUE(trajectories);
  EXPECT_EQ(trajectories->GetElementType(), et::kTrajectories);
  EXPECT_EQ(DataNames(trajectories), (std::vector<std::string>{"LASI", "RKNE"}));

  // Only attachments to a described segment and marker make a model marker.
  ASSERT_EQ(DataNames(pelvis), (std::vector<std::string>{"LASI"}));
  auto* model_marker = dynamic_cast<VDataMarker*>(pelvis->GetData(0));
  ASSERT_TRUE(model_marker);
  // The model marker refers to the live marker in the Trajectories folder, so one live object
  // serves both places.
  EXPECT_EQ(model_marker->GetRealTimeSource(), Marker(pat, "LASI"));
  EXPECT_EQ(dynamic_cast<VDataMarker*>(skeleton->GetData(1))->GetRealTimeSource(),
            Marker(pat, "RKNE"));
  EXPECT_TRUE(DataNames(thigh).empty());
}

TEST_F(RealTimeTreeBuilderTest, FramesWriteTheTimeThePosesAndTheMarkersInMetres) {
  VRTTreeBuilder builder(app_, PatDescription());
  VDataRealTimeMarker* lasi = Marker(Pat(), "LASI");
  VDataRealTimeMarker* rkne = Marker(Pat(), "RKNE");
  VDataRealTimeSegment* pelvis = SegmentData(Child(Skeleton(Pat()), "Pelvis"));

  VCGDynamicObjects frame;
  frame.frame_info.frame_number = 123;
  VGlobalSegments poses;
  poses.subject_id = 1;
  // A quarter turn about z (row-major), and a segment the description does not hold.
  poses.segments.push_back({1, {1000, 2000, 3000}, {0, -1, 0, 1, 0, 0, 0, 0, 1}});
  poses.segments.push_back({42, {5, 5, 5}, {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  frame.global_segments.push_back(poses);
  SLabeledRecon recon;
  recon.subject_id = 1;
  recon.marker_id = 10;
  recon.position = {100, 200, 300};
  // The vector takes a copy, so the same recon can be changed and added again. Subject and marker
  // ids together name the target: the last entry has a known marker id, 11, but an unknown
  // subject, and must be skipped without harm.
  frame.labeled_recons.recons.push_back(recon);
  recon.marker_id = 11;
  recon.position = {400, 500, 600};
  frame.labeled_recons.recons.push_back(recon);
  recon.subject_id = 9;  // no such subject
  frame.labeled_recons.recons.push_back(recon);

  // BeginFrame goes before each ApplyFrame. The pair is what lets a marker that the new frame
  // leaves out be recognised as missing.
  builder.BeginFrame();
  builder.ApplyFrame(frame);
  // The frame number is written as it is, and the same number is published for all through the
  // static GetLatestTime.
  EXPECT_DOUBLE_EQ(builder.GetTimeData()->GetValueAt(0).AsDouble(), 123);
  EXPECT_EQ(VDataRealTimeTime::GetLatestTime(), 123);
  const VVector position = pelvis->GetValueAt(0).AsVVector();
  EXPECT_DOUBLE_EQ(position.x, 1.0);
  EXPECT_DOUBLE_EQ(position.z, 3.0);
  const VVector rotation = pelvis->GetDeviationAt(0).AsVVector();
  EXPECT_NEAR(rotation.x, 0, 1e-12);
  EXPECT_NEAR(rotation.z, std::numbers::pi / 2, 1e-12);
  EXPECT_TRUE(lasi->GetValueAt(0).IsSet());
  // Positions arrive in millimetres and are kept in metres: 200 becomes 0.2.
  EXPECT_DOUBLE_EQ(lasi->GetValueAt(0).AsVVector().y, 0.2);
  EXPECT_DOUBLE_EQ(rkne->GetValueAt(0).AsVVector().z, 0.6);

  // The next frame does not reconstruct RKNE: missing, at its last position.
  frame.labeled_recons.recons.erase(frame.labeled_recons.recons.begin() + 1);
  // Only LASI's entry and the one of the unknown subject are left. LASI is written again and stays
  // set, while RKNE loses its presence but not its coordinates.
  builder.BeginFrame();
  builder.ApplyFrame(frame);
  EXPECT_TRUE(lasi->GetValueAt(0).IsSet());
  EXPECT_FALSE(rkne->GetValueAt(0).IsSet());
  EXPECT_DOUBLE_EQ(rkne->GetValueAt(0).AsVVector().z, 0.6);

  // Segment poses of an undescribed subject end the frame there: the frame number and the
  // items before are written, nothing after.
  VGlobalSegments unknown;
  unknown.subject_id = 5;
  VCGDynamicObjects cut;
  cut.frame_info.frame_number = 124;
  poses.segments = {{1, {7000, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}}};
  // The unknown subject stands between two known ones. The first pose is written, so x becomes
  // 7000 / 1000 = 7, and the frame ends at the second item.
  cut.global_segments = {poses, unknown, poses};
  // The recon still carries subject 9 and marker 11 from above, so all its fields are set anew. It
  // now names LASI properly, and only the early end of the frame can keep its 900 from being
  // written.
  recon.subject_id = 1;
  recon.marker_id = 10;
  recon.position = {900, 900, 900};
  cut.labeled_recons.recons.push_back(recon);
  builder.BeginFrame();
  builder.ApplyFrame(cut);
  EXPECT_DOUBLE_EQ(builder.GetTimeData()->GetValueAt(0).AsDouble(), 124);
  EXPECT_DOUBLE_EQ(pelvis->GetValueAt(0).AsVVector().x, 7.0);
  // The identity matrix of the first pose has replaced the quarter turn of the earlier frame.
  EXPECT_NEAR(pelvis->GetDeviationAt(0).AsVVector().z, 0, 1e-12);
  // LASI was in this frame but never reached, so it counts as missing and keeps x = 0.1 from the
  // frame before.
  EXPECT_FALSE(lasi->GetValueAt(0).IsSet());
  EXPECT_DOUBLE_EQ(lasi->GetValueAt(0).AsVVector().x, 0.1);
}

TEST_F(RealTimeTreeBuilderTest, ItemsThatChangePlaceBetweenFramesReachTheirOwnObjects) {
  // Values must go by id, not by place in the frame. A builder that remembered the places of the
  // last frame and did not check the ids would pass the first two frames and fail on the swapped
  // one.
  VRTTreeBuilder builder(app_, PatDescription());
  VDataRealTimeMarker* lasi = Marker(Pat(), "LASI");
  VDataRealTimeMarker* rkne = Marker(Pat(), "RKNE");
  const auto frame_of = [](std::vector<std::pair<uint32_t, double>> markers) {
    VCGDynamicObjects frame;
    for (const auto& [id, x] : markers) {
      SLabeledRecon recon;
      recon.subject_id = 1;
      recon.marker_id = id;
      recon.position = {x, 1, 1};
      frame.labeled_recons.recons.push_back(recon);
    }
    return frame;
  };
  // The same places twice, then swapped, then one left out and an unknown id in its place.
  const std::vector<std::vector<std::pair<uint32_t, double>>> frames = {
      {{10, 100}, {11, 200}}, {{10, 300}, {11, 400}}, {{11, 500}, {10, 600}}, {{77, 1}, {10, 700}}};
  // Each pair is LASI's x and RKNE's x in metres. The third frame lists marker 11 first with 500
  // and marker 10 second with 600, so the pair is 0.6 and 0.5. The fourth has no marker 11: RKNE
  // keeps 0.5, and the unknown id 77 touches neither.
  const std::vector<std::pair<double, double>> expected = {
      {0.1, 0.2}, {0.3, 0.4}, {0.6, 0.5}, {0.7, 0.5}};
  for (size_t i = 0; i < frames.size(); ++i) {
    builder.BeginFrame();
    builder.ApplyFrame(frame_of(frames[i]));
    EXPECT_DOUBLE_EQ(lasi->GetValueAt(0).AsVVector().x, expected[i].first) << "frame " << i;
    EXPECT_DOUBLE_EQ(rkne->GetValueAt(0).AsVVector().x, expected[i].second) << "frame " << i;
    EXPECT_TRUE(lasi->GetValueAt(0).IsSet()) << "frame " << i;
    // Only the last frame, i = 3, leaves RKNE out, so only there is it unset.
    EXPECT_EQ(rkne->GetValueAt(0).IsSet(), i < 3) << "frame " << i;
  }
}

TEST_F(RealTimeTreeBuilderTest, TheSameDescriptionAgainReusesEveryNodeAndKeepsItsViews) {
  // Held by pointer so that the test can end it after the second builder has been made: the two
  // overlap, and the end of the old one must not take away what the new one reuses.
  auto first = std::make_unique<VRTTreeBuilder>(app_, PatDescription());
  VTreeNode* pat = Pat();
  VTreeNode* pelvis = Child(Skeleton(pat), "Pelvis");
  VDataRealTimeSegment* pelvis_data = SegmentData(pelvis);
  VDataRealTimeMarker* lasi = Marker(pat, "LASI");
  VDataRealTimeTime* time = first->GetTimeData();
  ASSERT_EQ(pelvis->GetDataCount(), 1);
  VData* lasi_model = pelvis->GetData(0);
  ASSERT_TRUE(lasi->CreateVisual(VData::kViewGraph, graph_));
  // A visual in each pane gives the rebuild something to lose: had the marker or the segment been
  // replaced by an equal one, the views would no longer show it.
  ASSERT_TRUE(pelvis_data->CreateVisual(VData::kViewWorkspace, workspace_));
  ASSERT_EQ(workspace_->GetChildCount(), 1);
  EXPECT_EQ(workspace_->ChildAt(0)->GetName(), "Pat");

  VRTTreeBuilder second(app_, PatDescription());
  first.reset();
  // From here on pointers are compared, since a new node with the same name would look equal by
  // name but would have lost its views.
  EXPECT_EQ(Pat(), pat);
  EXPECT_EQ(Child(Skeleton(pat), "Pelvis"), pelvis);
  EXPECT_EQ(SegmentData(pelvis), pelvis_data);
  EXPECT_EQ(Marker(pat, "LASI"), lasi);
  EXPECT_EQ(second.GetTimeData(), time);
  // The two children are the stream's "Anonymous" and "Pat"; a second build that did not find them
  // would have added two more.
  EXPECT_EQ(Root()->GetChildCount(), 2);
  EXPECT_EQ(Trajectories(pat)->GetDataCount(), 2);
  EXPECT_EQ(lasi->GetObserverCount(), 2u);  // the trace, and the new model marker
  EXPECT_EQ(graph_->GetChildCount(), 1);
  EXPECT_EQ(workspace_->ChildAt(0)->GetChildCount(), 1);
  // The model marker is the one of the first build, once.
  EXPECT_EQ(DataNames(pelvis), (std::vector<std::string>{"LASI"}));
  EXPECT_EQ(pelvis->GetData(0), lasi_model);
  EXPECT_EQ(dynamic_cast<VDataMarker*>(pelvis->GetData(0))->GetRealTimeSource(), lasi);
}

TEST_F(RealTimeTreeBuilderTest, WhatTheNextDescriptionNoLongerNamesLeavesItsVisualsWaiting) {
  VCGStaticObjects description = PatDescription();
  // Segment 1 and marker 1 are numbered within "Old", so the 1 of Pat's pelvis does not clash with
  // them.
  description.subjects.push_back(Subject(2, "Old", {Segment(1, 0, "Head")}, {{1, "HEAD"}}));
  auto first = std::make_unique<VRTTreeBuilder>(app_, description);
  VTreeNode* pat = Pat();
  VDataRealTimeMarker* rkne = Marker(pat, "RKNE");
  VTreeNode* thigh = Child(Child(Skeleton(pat), "Pelvis"), "Thigh");
  // The plain pointers to RKNE, Shank and "Old" serve only until the second build, which removes
  // all three; afterwards the test looks things up by name again. The pointers to Pat and Thigh
  // stay good because those nodes are kept.
  VDataRealTimeSegment* shank = SegmentData(Child(thigh, "Shank"));
  VTreeNode* old = Child(Root(), "Old");
  ASSERT_TRUE(rkne->CreateVisual(VData::kViewGraph, graph_));
  ASSERT_TRUE(rkne->CreateVisual(VData::kViewWorkspace, workspace_));
  ASSERT_TRUE(shank->CreateVisual(VData::kViewWorkspace, workspace_));
  ASSERT_TRUE(Marker(old, "HEAD")->CreateVisual(VData::kViewGraph, graph_));
  // RKNE's visual was made first, so its group is at index 0 and the display set of the subject at
  // 1.
  VVisual* pat_set = workspace_->ChildAt(1);
  ASSERT_EQ(pat_set->GetChildCount(), 1);
  VVisual* rkne_group = workspace_->ChildAt(0);
  // The test's own reference keeps the group valid for the checks after the rebuild, whatever the
  // workspace does with it; the Release below gives it back.
  rkne_group->AddRef();

  // "Old" goes; RKNE is renamed; Shank goes; Thigh now names no parent but keeps its place.
  VCGStaticObjects next = PatDescription();
  next.subjects[0].segments = {Segment(2, 0, "Thigh"), Segment(1, 0, "Pelvis")};
  // The id stays 11 and only the name changes. That is enough to make it another marker: across
  // descriptions objects are matched by name, while ids serve the frames of one description.
  next.subjects[0].markers[1].name = "RKNEE";
  VRTTreeBuilder second(app_, next);
  first.reset();

  EXPECT_FALSE(Child(Root(), "Old"));
  // Every visual keeps its place, showing nothing until a description names its node again.
  ASSERT_EQ(graph_->GetChildCount(), 2);
  for (int32_t i = 0; i < graph_->GetChildCount(); ++i) {
    auto* trace = dynamic_cast<VVisualTrace*>(graph_->ChildAt(i));
    ASSERT_TRUE(trace);
    // The data is gone, so the trace must have dropped its pointer; one that still held it would
    // read freed memory at its next drawing.
    EXPECT_EQ(trace->GetData(), nullptr);
  }
  for (VVisual* group : {rkne_group, pat_set}) {
    ASSERT_EQ(group->GetChildCount(), 1);
    auto* object = dynamic_cast<VVisualS3d*>(group->ChildAt(0));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetData(), nullptr);
  }
  rkne_group->Release();
  EXPECT_EQ(DataNames(Trajectories(pat)), (std::vector<std::string>{"LASI", "RKNEE"}));
  // The new record gives Thigh the parent 0, yet the folder stays where it was, because its old
  // parent Pelvis is still described.
  EXPECT_EQ(Child(Child(Skeleton(pat), "Pelvis"), "Thigh"), thigh);
  EXPECT_FALSE(Child(thigh, "Shank"));
  // The model marker of the renamed marker now follows the new one.
  auto* attached = dynamic_cast<VDataMarker*>(Skeleton(pat)->GetData(1));
  ASSERT_TRUE(attached);
  EXPECT_EQ(attached->GetRealTimeSource(), Marker(pat, "RKNEE"));
}

TEST_F(RealTimeTreeBuilderTest, ASegmentWhoseParentLeavesMovesUnderItsDescribedParent) {
  auto first = std::make_unique<VRTTreeBuilder>(app_, PatDescription());
  VTreeNode* thigh = Child(Child(Skeleton(Pat()), "Pelvis"), "Thigh");
  VDataRealTimeSegment* thigh_data = SegmentData(thigh);

  VCGStaticObjects next = PatDescription();
  // Pelvis and Shank are gone and Thigh names the skeleton. Unlike in the test before, the folder
  // that held Thigh is leaving, so Thigh has to be moved out before Pelvis is removed, or it would
  // go with it.
  next.subjects[0].segments = {Segment(2, 0, "Thigh")};
  VRTTreeBuilder second(app_, next);
  first.reset();
  EXPECT_FALSE(Child(Skeleton(Pat()), "Pelvis"));
  // It is the same node in a new place, and its segment data moved with it.
  EXPECT_EQ(Child(Skeleton(Pat()), "Thigh"), thigh);
  EXPECT_EQ(SegmentData(thigh), thigh_data);
  // The attachment to the pelvis found no segment.
  EXPECT_EQ(DataNames(Skeleton(Pat())), (std::vector<std::string>{"Display Set", "RKNE"}));
}

TEST_F(RealTimeTreeBuilderTest, UndescribedParentsAndCyclesEndUnderTheSkeleton) {
  VCGStaticObjects description;
  description.stream_info.period = 0;  // no usable period: the rate before stays
  // A and B name each other as parents, C names a segment 9 that is not described, and D names
  // itself. Following the parents without a check would never end for A, B and D.
  description.subjects.push_back(Subject(
      1, "Pat", {Segment(1, 2, "A"), Segment(2, 1, "B"), Segment(3, 9, "C"), Segment(4, 4, "D")},
      {}));
  // This build sets the rate to 100, so there is an earlier rate for the period of 0 to leave
  // alone. The rate is static and passes from one builder to the next.
  VRTTreeBuilder first(app_, PatDescription());
  VRTTreeBuilder builder(app_, description);
  EXPECT_EQ(VRTTreeBuilder::GetFrameRate(), 100);
  EXPECT_EQ(DataNames(Child(Root(), "Anonymous")->GetChild(0)),
            (std::vector<std::string>{"100 fps"}));
  VTreeNode* skeleton = Skeleton(Pat());
  EXPECT_TRUE(Child(skeleton, "C"));
  EXPECT_TRUE(Child(skeleton, "D"));
  // The cycle is cut at one point only: A, the first listed, goes under the skeleton, and B keeps
  // A as its parent.
  VTreeNode* a = Child(skeleton, "A");
  ASSERT_TRUE(a);
  EXPECT_TRUE(Child(a, "B"));
}

// Parent ids as a server may send them, however odd: a segment numbered 0, which is not the
// skeleton its children name by 0; and segments below one that leaves the description, which
// name each other as parents. The tree stays a tree (every segment found once below the skeleton)
// and the build ends.
TEST_F(RealTimeTreeBuilderTest, OddParentIdsLeaveEverySegmentOnceBelowTheSkeleton) {
  // An empty `first` means that no build comes before the tested one.
  struct Case {
    const char* what;
    std::vector<SSegmentInfo> first, second;
    // Each segment of the second description and the folder it hangs in.
    std::vector<std::pair<std::string, std::string>> parents;
  };
  // In the first case Five names the parent 0 and must land on the skeleton, not under Zero. In
  // the second, N hung under Left, which leaves, and now names its own child P as parent: N goes
  // to the skeleton and P stays below it.
  const Case cases[] = {
      {"a segment numbered 0",
       {},
       {Segment(0, 0, "Zero"), Segment(5, 0, "Five")},
       {{"Zero", "Skeleton"}, {"Five", "Skeleton"}}},
      {"a cycle below a segment that leaves",
       {Segment(1, 0, "Left"), Segment(2, 1, "N"), Segment(3, 2, "P")},
       {Segment(2, 3, "N"), Segment(3, 2, "P")},
       {{"N", "Skeleton"}, {"P", "N"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's tree, so it is emptied; folders left by one case would
    // otherwise be reused by the next. The builders of the case before have already ended.
    Root()->DeleteContents();
    VCGStaticObjects description = PatDescription();
    std::unique_ptr<VRTTreeBuilder> first;
    if (!c.first.empty()) {
      description.subjects[0].segments = c.first;
      first = std::make_unique<VRTTreeBuilder>(app_, description);
    }
    description.subjects[0].segments = c.second;
    // Only RKNE stays attached, to 0. In the first case there is a segment with that number, so
    // this also shows that an attachment to 0 means the skeleton all the same.
    description.subjects[0].attachments = {{11, 0}};
    VRTTreeBuilder second(app_, description);
    first.reset();

    VTreeNode* skeleton = Skeleton(Pat());
    ASSERT_TRUE(skeleton);
    std::vector<VTreeNode*> segments;
    skeleton->CollectNodesOfType(et::kSegment, segments);
    // The total is checked as well as each name below, so neither a lost segment nor one left over
    // from the first build goes unnoticed.
    ASSERT_EQ(segments.size(), c.parents.size());
    for (const auto& [name, parent] : c.parents) {
      const auto found = std::count_if(segments.begin(), segments.end(),
                                       [&](VTreeNode* s) { return s->GetDisplayName() == name; });
      ASSERT_EQ(found, 1) << name;
      VTreeNode* segment = *std::find_if(segments.begin(), segments.end(),
                                         [&](VTreeNode* s) { return s->GetDisplayName() == name; });
      ASSERT_TRUE(segment->GetParent()) << name;
      EXPECT_EQ(segment->GetParent()->GetDisplayName(), parent) << name;
    }
    // The marker attached to 0 is the skeleton's.
    EXPECT_TRUE(skeleton->FindData("RKNE", false, false)) << "not on the skeleton";
  }
}

// A server's chain of twenty thousand segments, each the parent of the next: the folders nest no
// deeper than a hundred below the skeleton, so that no walk down the tree runs out of stack, and
// each segment is there once and takes its poses; the same description again reuses them all.
TEST_F(RealTimeTreeBuilderTest, AChainOfSegmentsDeeperThanABodyIsFoldedBelowTheSkeleton) {
  const uint32_t count = 20000;
  VCGStaticObjects description = PatDescription();
  description.subjects[0].segments.clear();
  // The ids start at 1, so S1 names the parent 0, the skeleton, and each later one names the
  // segment before it.
  for (uint32_t id = 1; id <= count; ++id)
    description.subjects[0].segments.push_back(Segment(id, id - 1, "S" + std::to_string(id)));
  auto first = std::make_unique<VRTTreeBuilder>(app_, description);
  VTreeNode* skeleton = Skeleton(Pat());
  ASSERT_TRUE(skeleton);
  // Counts the steps from each segment up to the skeleton, so a direct child has depth 1. The map
  // holds a name once, and comparing its size with the number of nodes found reveals a segment
  // that is there twice.
  const auto depths = [&] {
    std::vector<VTreeNode*> segments;
    skeleton->CollectNodesOfType(et::kSegment, segments);
    std::map<std::string, int> depth;
    for (VTreeNode* segment : segments) {
      int d = 0;
      // The walk stops only at the skeleton, so it relies on each collected node lying below it.
      for (VTreeNode* up = segment; up != skeleton; up = up->GetParent()) ++d;
      depth[segment->GetDisplayName()] = d;
    }
    EXPECT_EQ(segments.size(), depth.size()) << "a segment is there twice";
    return depth;
  };
  std::map<std::string, int> depth = depths();
  ASSERT_EQ(depth.size(), count);
  int deepest = 0;
  for (const auto& [name, d] : depth) deepest = std::max(deepest, d);
  EXPECT_LE(deepest, 100);
  // S100 still hangs at its full depth, so the limit does not flatten a chain before it has to.
  EXPECT_EQ(depth["S100"], 100);

  const std::string last = "S" + std::to_string(count);
  VTreeNode* last_folder = skeleton->FindNode(last, true);
  ASSERT_TRUE(last_folder);
  VDataRealTimeSegment* last_data = SegmentData(last_folder);
  VCGDynamicObjects frame;
  VGlobalSegments poses;
  poses.subject_id = 1;
  // The last segment is the one furthest past the limit. Its pose must still find it by id,
  // wherever its folder was put: y = 2000 becomes 2.0.
  poses.segments.push_back({count, {1000, 2000, 3000}, {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  frame.global_segments.push_back(poses);
  first->BeginFrame();
  first->ApplyFrame(frame);
  EXPECT_DOUBLE_EQ(last_data->GetValueAt(0).AsVVector().y, 2.0);

  VRTTreeBuilder second(app_, description);
  first.reset();
  // Comparing the whole map shows that each segment kept its depth; a second build that placed the
  // folded ones anew could move them.
  EXPECT_EQ(depths(), depth);
  EXPECT_EQ(SegmentData(skeleton->FindNode(last, true)), last_data);
}

// Names as a server may send them: empty, the program's own folder names, path characters, one
// of a hundred thousand characters, each for a subject, its segments and its markers. Every
// subject gets a folder of its own beside the stream's time, every marker takes its own frame
// values, and the same description again keeps every object.
TEST_F(RealTimeTreeBuilderTest, AnyNamesKeepEveryObjectApartAndFedByItsId) {
  const std::vector<std::string> names = {"",         "Anonymous",
                                          "$",        "a/b",
                                          "a\\b",     "..",
                                          "Time",     "Trajectories",
                                          "Skeleton", std::string(100000, 'x'),
                                          "$Pat",     "Pat"};
  VCGStaticObjects description;
  description.stream_info.period = 1350000;
  for (uint32_t s = 0; s < names.size(); ++s) {
    std::vector<SMarkerInfo> markers;
    // Ids are the index plus 1, which keeps 0 free for the skeleton.
    for (uint32_t m = 0; m < names.size(); ++m) markers.push_back({m + 1, names[m]});
    std::vector<SSegmentInfo> segments;
    // Each segment has the one before it as parent, so the odd names also occur as folders within
    // folders; the first, with parent 0, hangs under the skeleton.
    for (uint32_t m = 0; m < names.size(); ++m) segments.push_back(Segment(m + 1, m, names[m]));
    description.subjects.push_back(Subject(s + 1, names[s], segments, markers, {{1, 1}, {2, 0}}));
  }
  std::vector<VDataRealTimeMarker*> objects;
  // The first round builds the tree and the second meets it again. The builder ends with each
  // round, so the objects must outlast the builder that made them.
  for (int round = 0; round < 2; ++round) {
    VRTTreeBuilder builder(app_, description);
    VCGDynamicObjects frame;
    frame.frame_info.frame_number = 7;
    for (uint32_t s = 0; s < names.size(); ++s) {
      for (uint32_t m = 0; m < names.size(); ++m) {
        SLabeledRecon recon;
        recon.subject_id = s + 1;
        recon.marker_id = m + 1;
        // The position tells whose it is: x is the subject's index and y the marker's index, in
        // metres after the conversion. A value that reached the wrong object would show in the
        // checks below.
        recon.position = {1000.0 * s, 1000.0 * m, 5.0};
        frame.labeled_recons.recons.push_back(recon);
      }
    }
    builder.BeginFrame();
    builder.ApplyFrame(frame);
    std::vector<VDataRealTimeMarker*> seen;
    for (int32_t i = 0; i < Root()->GetChildCount(); ++i) {
      VTreeNode* subject = Root()->GetChild(i);
      VTreeNode* trajectories = Trajectories(subject);
      // The folder of the stream's time has no Trajectories and is passed over.
      if (!trajectories) continue;
      for (int32_t k = 0; k < trajectories->GetDataCount(); ++k) {
        auto* marker = dynamic_cast<VDataRealTimeMarker*>(trajectories->GetData(k));
        ASSERT_TRUE(marker);
        const VVector v = marker->GetValueAt(0).AsVVector();
        // Child 0 of the root is the folder with the stream's time, so the subject with index s is
        // child s + 1: child 3 belongs to s = 2 and its markers have x = 2000 / 1000 = 2. Within
        // the folder the markers keep the described order, so y equals k.
        EXPECT_DOUBLE_EQ(v.x, i - 1.0) << subject->GetDisplayName();
        EXPECT_DOUBLE_EQ(v.y, k);
        seen.push_back(marker);
      }
    }
    // Twelve subjects with twelve markers each make 144; two markers merged because of their names
    // would lower the count.
    EXPECT_EQ(seen.size(), names.size() * names.size());
    if (round == 0) {
      objects = seen;
    } else {
      // The pointers must be the same and in the same order, so the second build neither replaced
      // nor moved a marker.
      EXPECT_EQ(seen, objects);
    }
    // There is one folder for each subject and one for the stream's time, 13 in all. The subject
    // that is itself called "Anonymous" must not be merged with the latter.
    EXPECT_EQ(Root()->GetChildCount(), static_cast<int32_t>(names.size() + 1));
  }
}

}  // namespace

}  // namespace tree_builder_test
