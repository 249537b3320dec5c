/*
 * Checks how segments, joints and markers of a subject's model tree get their values, links,
 * folders and descriptions. Two kinds of pose are covered: a measured one at a numbered frame,
 * built from trajectories found by name, and a model one at kModelFrame, built from size,
 * position, orientation and joint. The measured pose needs marker names to be set and then
 * resolved before a value is asked for. Links to trajectories are followed through replacement,
 * destruction, and writing and reading back. The tests build small trees under the nodes of the
 * shared fixture and compare poses through one helper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "datamodel/VHintPointer.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VModelFrame.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace {

using model_tree::ModelTreeTest;

// Compares a pose element by element: rows 0 to 2 are the axes, scaled by the size, and row 3 is
// the translation. The ASSERT leaves only this helper when the value is unset, so the calling test
// goes on with its next line.
void ExpectPose(const VType& value, const C3Matrix& expected) {
  ASSERT_TRUE(value.IsSet());
  const C3Matrix pose = VMatrix(value).GetMatrix();
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column)
      EXPECT_NEAR(pose[row][column], expected[row][column], 1e-12) << row << "," << column;
  }
}

// A segment whose O, A, L, P trajectories stand in the subject's own data.
class SegmentPoseTest : public ModelTreeTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the lines below already use its skeleton_ and subject_.
    ModelTreeTest::SetUp();
    folder_ = AddSegmentFolder(*skeleton_, "Pelvis");
    segment_ = SegmentOf(*folder_);
    AddTrajectory(*subject_, "PELO", {{0, 0, 0}, {1, 1, 1}});
    AddTrajectory(*subject_, "PELA", {{2, 0, 0}, {3, 1, 1}});
    AddTrajectory(*subject_, "PELL", {{0, 3, 0}, {1, 4, 1}});
    // P gets one frame while O, A and L get two, so a measured pose exists at frame 0 but not at
    // frame 1. Several tests rely on that gap.
    p_ = AddTrajectory(*subject_, "PELP", {{0.0, 0.0, 0.5}});
  }
  VTreeNodeSegment* folder_ = nullptr;
  VDataSegment* segment_ = nullptr;
  // Kept so that the replacement test can send its update through the old trajectory.
  VDataTimeVectors* p_ = nullptr;
};

TEST_F(SegmentPoseTest, MeasuredPose_AxisRowsAllTakeTheLengthOfP) {
  segment_->SetMarkerNames({"PELO", "PELA", "PELL", "PELP"});
  ASSERT_TRUE(segment_->ResolveReferences());
  // From O at the origin, A lies 2 away along x, L lies 3 away along y and P lies 0.5 away along
  // z. A and L give their rows a direction only: (2,0,0) becomes (0.5,0,0) and (0,3,0) becomes
  // (0,0.5,0).
  ExpectPose(segment_->GetValueAt(0), C3Matrix(C3Vector(0.5, 0.0, 0.0), C3Vector(0.0, 0.5, 0.0),
                                               C3Vector(0.0, 0.0, 0.5), C3Vector(0, 0, 0)));
  EXPECT_EQ(segment_->GetUnit(), U("m"));
  // P has no value at frame 1.
  EXPECT_FALSE(segment_->GetValueAt(1).IsSet());
}

TEST_F(SegmentPoseTest, ResolveMarkers_UsesFourNamesAndFillsEachSlotOnce) {
  // Placed at (9,9,9) and also ending in "O", this one would be a valid candidate for the slot if
  // the order of the names did not decide.
  VDataTimeVectors* second_o = AddTrajectory(*subject_, "XO", {{9, 9, 9}});
  AddTrajectory(*subject_, "PELVo", {{9, 9, 9}});
  // Only the first four names count: the fifth ("PELP") is never looked up. A lower-case "o"
  // fills no slot; of two names ending in "O" the first fills the slot.
  segment_->SetMarkerNames({"PELO", "PELVo", "XO", "PELA", "PELP"});
  segment_->ResolveMarkers();
  EXPECT_EQ(segment_->GetMarker(VDataSegment::kMarkerO)->GetDisplayName(), "PELO");
  EXPECT_NE(segment_->GetMarker(VDataSegment::kMarkerO), second_o);
  EXPECT_TRUE(segment_->GetMarker(VDataSegment::kMarkerA));
  EXPECT_FALSE(segment_->GetMarker(VDataSegment::kMarkerL));
  EXPECT_FALSE(segment_->GetMarker(VDataSegment::kMarkerP));
  // With O and A filled but L and P empty there is no measured pose at all, not a partial one.
  EXPECT_FALSE(segment_->GetValueAt(0).IsSet());
  // Resolving again fills only the empty slots.
  segment_->SetMarkerNames({"PELL", "PELP"});
  // Setting new names does not clear slots already filled. O and A stay from the first pass, L and
  // P come from this one, and the four together give a pose, although the current list names just
  // two of them.
  segment_->ResolveMarkers();
  EXPECT_EQ(segment_->GetMarker(VDataSegment::kMarkerO)->GetDisplayName(), "PELO");
  EXPECT_TRUE(segment_->GetValueAt(0).IsSet());
}

TEST_F(SegmentPoseTest, DefiningTrajectories_FollowReplacementAndGoing) {
  segment_->SetMarkerNames({"PELO", "PELA", "PELL", "PELP"});
  segment_->ResolveMarkers();
  VRef<VDataTimeVectors> replacement = MakeRef<VDataTimeVectors>();
  replacement->SetName("PELP");
  replacement->SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 2.0, U("m")), nullptr);
  // A value at frame 1, which the old P lacks, makes the switch visible: the segment has a pose
  // there only once it reads the replacement.
  replacement->SetValueAt(1, std::make_unique<VVector>(1.0, 1.0, 3.0, U("m")), nullptr);
  VHintPointer replaced(p_, static_cast<VData*>(replacement.get()));
  // The hint pairs the old object with the new one. The segment moves its P slot on this update,
  // without being resolved again.
  p_->Update(44, &replaced);
  EXPECT_EQ(segment_->GetMarker(VDataSegment::kMarkerP), replacement.get());
  EXPECT_TRUE(segment_->GetValueAt(1).IsSet());
  replacement = nullptr;  // the last reference: the trajectory goes
  EXPECT_FALSE(segment_->GetMarker(VDataSegment::kMarkerP));
  // The slot does not own its trajectory, so it empties when the object goes. Frame 0 then has no
  // pose either: the segment does not return to the old P, which still exists.
  EXPECT_FALSE(segment_->GetValueAt(0).IsSet());
}

TEST_F(SegmentPoseTest, CreateInstance_DuplicatesModelDataAndResolvesAgain) {
  segment_->SetMarkerNames({"PELO", "PELA", "PELL", "PELP"});
  segment_->SetOrientation(VVectorGaussian(VVector(0.0, 0.0, 0.3)), false);
  segment_->SetSize(VDoubleGaussian(0.4, 0.01), false);
  // The copy takes over name, orientation, size and marker names, but not the filled marker slots.
  VRef<VDataSegment> copy = DynamicRefCast<VDataSegment>(segment_->CreateInstance());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetDisplayName(), "Pelvis");
  EXPECT_EQ(copy->GetOrientationRef().GetMean(), C3Vector(0.0, 0.0, 0.3));
  EXPECT_EQ(copy->GetSizeRef().GetMean(), 0.4);
  EXPECT_EQ(copy->GetMarkerNames(), segment_->GetMarkerNames());
  // Outside a folder it finds no subject and so no trajectories.
  EXPECT_FALSE(copy->GetMarker(VDataSegment::kMarkerO));
  VRef<VTreeNodeSegment> folder = MakeRef<VTreeNodeSegment>(copy, MakeRef<VDataJoint>());
  // The folder must hang under the skeleton before the markers are resolved, since the copy
  // reaches the subject, and so its trajectories, through its place in the tree.
  skeleton_->AddChild(folder.get(), true);
  copy->ResolveMarkers();
  EXPECT_TRUE(copy->GetValueAt(0).IsSet());
}

TEST_F(ModelTreeTest, ModelPose_ChainsParentPoseJointAndSizes) {
  VTreeNodeSegment* root = AddSegmentFolder(*skeleton_, "Root");
  VDataSegment* root_segment = SegmentOf(*root);
  root_segment->SetSize(VDoubleGaussian(2.0), false);
  // A root has no parent size to multiply by, so its position is taken as it is: the translation
  // stays (1,0,0) although the own size is 2.
  root_segment->SetPosition(VVectorGaussian(VVector(1.0, 0.0, 0.0)), false);
  ExpectPose(root_segment->GetValueAt(kModelFrame),
             C3Matrix(C3Vector(2, 0, 0), C3Vector(0, 2, 0), C3Vector(0, 0, 2), C3Vector(1, 0, 0)));

  VTreeNodeSegment* child = AddSegmentFolder(*root, "Child");
  VDataSegment* child_segment = SegmentOf(*child);
  child_segment->SetSize(VDoubleGaussian(0.5), false);
  // Normalised: the position in units of the parent's size, the joint in the own size.
  child_segment->SetPosition(VVectorGaussian(VVector(0.0, 0.5, 0.0)), false);
  child_segment->SetOrientation(VVectorGaussian(VVector(0.0, 0.0, M_PI / 2)), false);
  // In numbers: 0.5 times the parent's size 2 gives (0,1,0), so the translation before the turn is
  // (1,1,0). The quarter turn makes it (-1,1,0), and the joint's 0.05 comes off x afterwards,
  // giving -1.05. The joint offset is not turned, otherwise y would change instead.
  JointOf(*child)->SetPosition(VVectorGaussian(VVector(0.1, 0.0, 0.0)), false);
  // Parent rows made unit, translation (1,0,0) + (0,1,0), then a quarter turn about z that
  // turns the translation too, less the joint's 0.1 x 0.5, and the rows scaled by 0.5.
  ExpectPose(child_segment->GetValueAt(kModelFrame),
             C3Matrix(C3Vector(0.0, 0.5, 0.0), C3Vector(-0.5, 0.0, 0.0), C3Vector(0.0, 0.0, 0.5),
                      C3Vector(-1.05, 1.0, 0.0)));

  // Outside a segment folder there is no model pose.
  VRef<VDataSegment> loose = MakeRef<VDataSegment>();
  EXPECT_FALSE(loose->GetValueAt(kModelFrame).IsSet());
}

TEST_F(ModelTreeTest, JointPose_OnlyAtTheModelFrame) {
  VRef<VDataJoint> joint = MakeRef<VDataJoint>();
  EXPECT_EQ(joint->GetDegreesOfFreedom(), 1);
  EXPECT_FALSE(joint->GetValueAt(0).IsSet());
  // A joint that has been given no values yields the identity, so it leaves a pose unchanged.
  ExpectPose(joint->GetValueAt(kModelFrame), C3Matrix());
  joint->SetType(VKinematicJoint::kFree);
  // A free joint takes six values, three for rotation and then three for translation. The
  // translation comes out as (1,2,3), untouched by the turn.
  joint->SetCurrentValues({M_PI / 2, 0, 0, 1, 2, 3});
  // A quarter turn about axis 0 (x), then the translation.
  ExpectPose(joint->GetValueAt(kModelFrame),
             C3Matrix(C3Vector(1, 0, 0), C3Vector(0, 0, 1), C3Vector(0, -1, 0), C3Vector(1, 2, 3)));
  EXPECT_FALSE(joint->GetDeviationAt(kModelFrame).IsSet());
}

TEST_F(SegmentPoseTest, ModelMarker_CarriedByTheSegmentPose) {
  segment_->SetMarkerNames({"PELO", "PELA", "PELL", "PELP"});
  segment_->ResolveMarkers();
  VDataMarker* marker = AddModelMarker(*folder_, "LASI", C3Vector(2, 0, 0));
  // Frame 0: rows 0.5 I, origin 0.
  const VVectorGaussian at0(marker->GetValueAt(0));
  EXPECT_EQ(marker->GetValueAt(0).GetTypeName(), "vectorgaussian");
  // The model position (2,0,0) times the rows of 0.5 gives x = 1.0; the origin adds nothing.
  EXPECT_NEAR(at0.GetMean().x, 1.0, 1e-12);
  // Frame 1 has no pose: the model position itself, with a value.
  const VType& at1 = marker->GetValueAt(1);
  ASSERT_TRUE(at1.IsSet());
  EXPECT_EQ(VVectorGaussian(at1).GetMean(), C3Vector(2, 0, 0));
  EXPECT_EQ(marker->GetSegment(), segment_);

  // Outside a segment folder: no value.
  VDataMarker* loose = AddModelMarker(*skeleton_, "RASI", C3Vector(1, 0, 0));
  EXPECT_FALSE(loose->GetValueAt(0).IsSet());
  EXPECT_FALSE(loose->GetSegment());
}

TEST_F(ModelTreeTest, ModelMarker_ResolvesItsLabelAndTakesInTheTrajectory) {
  VDataTimeVectors* lkne = AddTrajectory(*trajectories_, "LKNE", {{0, 0, 0}});
  lkne->GetTimeRange() = VRange(0.0, 3.0, U("s"));
  lkne->GetMutableBounds() = VBoundingBox(C3Vector(-1, -1, -1), C3Vector(2, 2, 2), U("m"));
  VTreeNodeSegment* femur = AddSegmentFolder(*skeleton_, "LFemur");
  VDataMarker* marker = AddModelMarker(*femur, "LKNE", C3Vector());
  EXPECT_TRUE(marker->ResolveReferences()) << "no label: nothing to find";
  // Differs from the trajectory's name in case only, and is still found.
  marker->SetLabel("lkne");
  EXPECT_TRUE(marker->ResolveReferences());
  EXPECT_EQ(marker->GetSource(), lkne);
  EXPECT_EQ(marker->GetRange().GetMaximum(), 3.0);
  EXPECT_EQ(marker->GetBounds().Maximum(), C3Vector(2, 2, 2));
  EXPECT_EQ(marker->GetBounds().Minimum(), C3Vector(-1, -1, -1));
  // The marker's own name still matches a trajectory, but the label is what counts. For this label
  // ResolveSource reports the miss, while ResolveReferences below returns true.
  marker->SetLabel("NONE");
  EXPECT_FALSE(marker->ResolveSource());
  // A model marker without a trajectory of its name stays in the model when the tree resolves
  // its references (after a model file's load, or a report's read).
  EXPECT_TRUE(marker->ResolveReferences());
  subject_->ResolveReferences();
  EXPECT_TRUE(femur->HoldsData(marker));
}

TEST_F(ModelTreeTest, SourcePaths_ResolveOnReadAndSurviveAMissingTrial) {
  VDataTimeVectors* lkne = AddTrajectory(*trajectories_, "LKNE", {{0, 0, 0}});
  VTreeNodeSegment* femur = AddSegmentFolder(*skeleton_, "LFemur");
  VDataMarker* marker = AddModelMarker(*femur, "LKNE", C3Vector(0.1, 0.0, 0.0));
  marker->SetSource(lkne);
  JointOf(*femur)->SetSource(lkne);
  const std::string marker_file = recordtest::WriteWithClassName(*marker);
  const std::string joint_file = recordtest::WriteWithClassName(*JointOf(*femur));

  VRef<VDataMarker> read = DynamicRefCast<VDataMarker>(recordtest::ReadWithClassName(marker_file));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetSource(), lkne);
  // With an empty label, the source can only have come from the written path.
  EXPECT_EQ(read->GetLabel(), "");
  EXPECT_EQ(VVectorGaussian(read->GetValueAt(0)).GetSamples().size(), 1u);
  VRef<VDataJoint> joint = DynamicRefCast<VDataJoint>(recordtest::ReadWithClassName(joint_file));
  ASSERT_TRUE(joint);
  EXPECT_EQ(joint->GetSource(), lkne);

  // Without the trial the paths lead nowhere: the links stay empty, the paths are kept and
  // written back, and they resolve once the trial is there again.
  VRef<VTreeNode> trial = trial_;
  source_->GetRoot()->RemoveChild(trial_.get());
  VRef<VDataMarker> orphan =
      DynamicRefCast<VDataMarker>(recordtest::ReadWithClassName(marker_file));
  ASSERT_TRUE(orphan);
  EXPECT_FALSE(orphan->GetSource());
  EXPECT_EQ(orphan->GetUnit(), VUnitManager::GetDefaultUnit());
  EXPECT_EQ(orphan->GetTimeUnit(), U("s"));
  // An equal string shows that a read and write without the trial loses nothing, the unresolved
  // path included.
  EXPECT_EQ(recordtest::WriteWithClassName(*orphan), marker_file);
  source_->GetRoot()->AddChild(trial.get(), false);
  EXPECT_TRUE(orphan->ResolveReferences());
  EXPECT_EQ(orphan->GetSource(), lkne);

  // A path to something that is no trajectory leaves the marker's link empty.
  VRef<VDataMarker> other = MakeRef<VDataMarker>();
  // SetSource accepts data of another kind, here a segment; the link is dropped on reading.
  other->SetSource(femur->GetSegmentData());
  VRef<VDataMarker> other_read = DynamicRefCast<VDataMarker>(
      recordtest::ReadWithClassName(recordtest::WriteWithClassName(*other)));
  ASSERT_TRUE(other_read);
  EXPECT_FALSE(other_read->GetSource());
}

TEST_F(ModelTreeTest, Sources_FollowReplacementAndGoing) {
  VRef<VDataTimeVectors> first = MakeRef<VDataTimeVectors>();
  VRef<VDataTimeVectors> second = MakeRef<VDataTimeVectors>();
  VRef<VDataMarker> marker = MakeRef<VDataMarker>();
  VRef<VDataJoint> joint = MakeRef<VDataJoint>();
  marker->SetSource(first.get());
  joint->SetSource(first.get());
  VHintPointer replaced(first.get(), static_cast<VData*>(second.get()));
  first->Update(44, &replaced);
  EXPECT_EQ(marker->GetSource(), second.get());
  EXPECT_EQ(joint->GetSource(), second.get());
  // Neither link owns its source, so giving up this reference destroys the trajectory and empties
  // both.
  second = nullptr;
  EXPECT_FALSE(marker->GetSource());
  EXPECT_FALSE(joint->GetSource());
  // A dependent that is a model parameter does not count.
  EXPECT_TRUE(marker->HasNoDependents());
  VRef<VDataParameter> parameter = MakeRef<VDataParameter>(VDouble(), VDouble());
  marker->DependOn(parameter.get());
  // This direction makes the parameter a dependent of the marker; the line before makes the marker
  // depend on the parameter. A marker that uses this one as its source does count, as the follower
  // shows.
  parameter->DependOn(marker.get());
  EXPECT_TRUE(marker->HasNoDependents());
  VRef<VDataMarker> follower = MakeRef<VDataMarker>();
  follower->SetSource(marker.get());
  EXPECT_FALSE(marker->HasNoDependents());
  follower->SetSource(nullptr);
  // Both directions were linked by hand, so both are undone before the objects go.
  marker->StopDependingOn(parameter.get());
  parameter->StopDependingOn(marker.get());
}

TEST_F(ModelTreeTest, Placement_MakesSegmentAndKindFoldersOnce) {
  VRef<VTreeNode> target = MakeRef<VTreeNode>("Model", element_type::kSubjectData);
  trial_->AddChild(target.get(), true);
  VRef<VDataMarker> marker = MakeRef<VDataMarker>();
  // Creates two levels under the target, a segment folder and a marker folder inside it. Only the
  // upper one is announced.
  VTreeNode* folder = marker->GetPlacementNode(target.get());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetElementType(), element_type::kModelMarker);
  EXPECT_EQ(folder->GetParent()->GetElementType(), element_type::kSegment);
  ASSERT_EQ(services_->announced.size(), 1u);
  EXPECT_EQ(services_->announced[0], folder->GetParent());
  // Found the second time, nothing announced.
  EXPECT_EQ(marker->GetPlacementNode(target.get()), folder);
  EXPECT_EQ(services_->announced.size(), 1u);
  VRef<VDataJoint> joint = MakeRef<VDataJoint>();
  VTreeNode* joints = joint->GetPlacementNode(target.get());
  EXPECT_EQ(joints->GetElementType(), element_type::kJoint);
  EXPECT_EQ(joints->GetParent(), folder->GetParent());
  VRef<VDataSegment> segment = MakeRef<VDataSegment>();
  // A segment belongs in the segment folder itself, not in a folder for its kind, and shares the
  // one made for the marker.
  EXPECT_EQ(segment->GetPlacementNode(target.get()), folder->GetParent());
}

TEST_F(ModelTreeTest, Description_NamesTrialAndSubject) {
  VTreeNodeSegment* femur = AddSegmentFolder(*skeleton_, "LFemur");
  VDataMarker* marker = AddModelMarker(*femur, "LKNE", C3Vector());
  // Each part ends in "\r\n", the last one too. The trial and subject names are not set on the
  // marker or the segment in this test.
  EXPECT_EQ(marker->GetDescription(), "LKNE\r\nData origin: Walk01\r\nSubject Name: Jane\r\n");
  EXPECT_EQ(SegmentOf(*femur)->GetDescription(),
            "LFemur\r\nData origin: Walk01\r\nSubject Name: Jane\r\n");
}

}  // namespace
