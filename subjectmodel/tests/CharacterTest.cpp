/*
 * Checks a character's behaviour on a small tree of segments, markers and joints supplied by the
 * fixture. The tests cover the conversion of lengths between absolute and normalised form, the
 * range and bounds gathered from trajectories, the redraw request sent through the services, the
 * placement in a skeleton folder and the bytes of the saved record. Expected values follow from
 * the sizes and positions set in each test, so changing one means recomputing the other.
 */
#include <gtest/gtest.h>

#include "datamodel/VVectorGaussian.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace {

using model_tree::ModelTreeTest;

class CharacterTest : public ModelTreeTest {
 protected:
  // Root segment of size 0.5 with a child of size 0.25, in absolute values.
  void BuildAbsoluteModel() {
    character_->SetNormalised(false);  // before the tree is there: nothing converts
    root_ = AddSegmentFolder(*skeleton_, "Pelvis");
    VDataSegment* root = SegmentOf(*root_);
    root->SetSize(VDoubleGaussian(0.5), false);
    C3Matrix covariance;
    covariance.SetZero();
    // An equal variance on each axis makes the squared scaling of the covariance easy to check.
    covariance[0][0] = covariance[1][1] = covariance[2][2] = 0.01;
    root->SetPosition(VVectorGaussian(VVector(0.2, 0.0, 0.0), VMatrix(covariance)), false);
    marker_ = AddModelMarker(*root_, "LASI", C3Vector(0.05, 0.0, 0.0));
    JointOf(*root_)->SetPosition(VVectorGaussian(VVector(0.1, 0.0, 0.0)), false);
    child_ = AddSegmentFolder(*root_, "LFemur");
    VDataSegment* child = SegmentOf(*child_);
    child->SetSize(VDoubleGaussian(0.25), false);
    child->SetPosition(VVectorGaussian(VVector(0.0, 0.1, 0.0), VMatrix(covariance)), false);
  }
  // These stay null until BuildAbsoluteModel runs; tests that build their own tree do not use
  // them.
  VTreeNodeSegment* root_ = nullptr;
  VTreeNodeSegment* child_ = nullptr;
  VDataMarker* marker_ = nullptr;
};

TEST_F(CharacterTest, SetNormalised_ScalesLengthsBySegmentSizes) {
  BuildAbsoluteModel();
  EXPECT_EQ(character_->GetRootSegmentFolder(), root_);
  character_->SetNormalised(true);
  VDataSegment* root = SegmentOf(*root_);
  EXPECT_EQ(root->GetPositionRef().GetMean(),
            C3Vector(0.2, 0.0, 0.0));  // the root's parent size is 1
  // Divided by the square of the parent size 1, so unchanged.
  EXPECT_DOUBLE_EQ(root->GetPositionRef().GetCovariance()[0][0], 0.01);
  // A segment's bounds scale by its own size, unlike its position: the starting box of 0.1, 0.1
  // and 1.0 divided by 0.5 gives 0.2, 0.2 and 2.0.
  EXPECT_EQ(root->GetBoundsMinimum().GetVector(), C3Vector(-0.2, -0.2, 0.0));
  EXPECT_EQ(root->GetBoundsMaximum().GetVector(), C3Vector(0.2, 0.2, 2.0));
  // Markers and joints scale by the segment that holds them: 0.05 / 0.5 = 0.1 here and 0.1 / 0.5 =
  // 0.2 for the joint.
  EXPECT_EQ(marker_->GetPositionRef().GetMean(), C3Vector(0.1, 0.0, 0.0));
  EXPECT_EQ(JointOf(*root_)->GetPositionRef().GetMean(), C3Vector(0.2, 0.0, 0.0));
  VDataSegment* child = SegmentOf(*child_);
  EXPECT_DOUBLE_EQ(child->GetPositionRef().GetMean().y, 0.2);  // divided by the parent's 0.5
  // A covariance scales with the square of the length: 0.01 / (0.5 * 0.5) = 0.04.
  EXPECT_DOUBLE_EQ(child->GetPositionRef().GetCovariance()[1][1], 0.04);
  // The child's own size counts here: 0.1 / 0.25 = 0.4 and 1.0 / 0.25 = 4.
  EXPECT_EQ(child->GetBoundsMaximum().GetVector(), C3Vector(0.4, 0.4, 4.0));

  // A second call changes nothing; back to absolute restores the values.
  character_->SetNormalised(true);
  // Dividing a second time would have given 0.4.
  EXPECT_DOUBLE_EQ(child->GetPositionRef().GetMean().y, 0.2);
  character_->SetNormalised(false);
  EXPECT_DOUBLE_EQ(child->GetPositionRef().GetMean().y, 0.1);
  EXPECT_NEAR(child->GetPositionRef().GetCovariance()[1][1], 0.01, 1e-15);
  EXPECT_EQ(marker_->GetPositionRef().GetMean(), C3Vector(0.05, 0.0, 0.0));
  EXPECT_NEAR(root->GetBoundsMaximum().z, 1.0, 1e-15);
}

TEST_F(CharacterTest, SetNormalised_LeavesLengthsOfUnmeasuredSegmentsAlone) {
  // A new segment has size 0: nothing is divided by it, so nothing turns infinite.
  VTreeNodeSegment* root = AddSegmentFolder(*skeleton_, "Pelvis");
  VTreeNodeSegment* child = AddSegmentFolder(*root, "LFemur");
  SegmentOf(*child)->SetPosition(VVectorGaussian(VVector(0.0, 0.1, 0.0)), false);
  AddModelMarker(*root, "LASI", C3Vector(0.05, 0.0, 0.0));
  // Going to absolute and back makes the second call a real change whatever the starting state;
  // setting a flag that already holds converts nothing.
  character_->SetNormalised(false);
  character_->SetNormalised(true);
  EXPECT_EQ(SegmentOf(*child)->GetPositionRef().GetMean(), C3Vector(0.0, 0.1, 0.0));
  // The bounds a new segment starts with, neither scaled nor infinite.
  EXPECT_EQ(SegmentOf(*root)->GetBoundsMaximum().GetVector(), C3Vector(0.1, 0.1, 1.0));
}

TEST_F(CharacterTest, SetNormalised_WithoutSegmentTreeOnlyStoresTheFlag) {
  // This character is never added to a tree, so there is no root segment to convert.
  VRef<VDataCharacter> loose = MakeRef<VDataCharacter>();
  EXPECT_TRUE(loose->IsNormalised());
  loose->SetNormalised(false);
  EXPECT_FALSE(loose->IsNormalised());
  EXPECT_FALSE(loose->GetRootSegmentFolder());
}

TEST_F(CharacterTest, RangeAndBounds_GatherTheFollowedTrajectories) {
  VTreeNodeSegment* pelvis = AddSegmentFolder(*skeleton_, "Pelvis");
  VTreeNodeSegment* femur = AddSegmentFolder(*pelvis, "LFemur");
  VDataTimeVectors* o = AddTrajectory(*subject_, "PELO", {{0, 0, 0}});
  o->GetTimeRange() = VRange(0.0, 2.0, U("s"));
  o->GetMutableBounds() = VBoundingBox(C3Vector(0, 0, 0), C3Vector(1, 1, 1), U("m"));
  VDataTimeVectors* a = AddTrajectory(*subject_, "FEMA", {{0, 0, 0}});
  a->GetTimeRange() = VRange(1.0, 5.0, U("s"));
  a->GetMutableBounds() = VBoundingBox(C3Vector(-2, 0, 0), C3Vector(0, 3, 0), U("m"));
  // The names must be set before ResolveMarkers, which ties them to the trajectories added above.
  SegmentOf(*pelvis)->SetMarkerNames({"PELO"});
  SegmentOf(*femur)->SetMarkerNames({"FEMA"});
  SegmentOf(*pelvis)->ResolveMarkers();
  SegmentOf(*femur)->ResolveMarkers();
  // A joint's source widens the range only.
  VDataTimeVectors* angles = AddTrajectory(*trajectories_, "LHipAngles", {{0, 0, 0}});
  angles->GetTimeRange() = VRange(0.0, 6.0, U("s"));
  angles->GetMutableBounds() = VBoundingBox(C3Vector(-9, -9, -9), C3Vector(9, 9, 9), U("m"));
  JointOf(*femur)->SetSource(angles);

  const VRange& range = character_->GetRange();
  EXPECT_TRUE(range.IsSet());
  EXPECT_EQ(range.GetMinimum(), 0.0);
  // The segments' trajectories alone would end at 5; the joint's source extends the range to 6.
  EXPECT_EQ(range.GetMaximum(), 6.0);
  const VBoundingBox& box = character_->GetBounds();
  EXPECT_TRUE(box.IsSet());
  // The box is the union of the PELO and FEMA boxes. The joint source's box of -9 to 9 must leave
  // no trace in it.
  EXPECT_EQ(box.Minimum(), C3Vector(-2, 0, 0));
  EXPECT_EQ(box.Maximum(), C3Vector(1, 3, 1));

  // Kept until something clears them.
  angles->GetTimeRange() = VRange(0.0, 60.0, U("s"));
  // Changing a trajectory does not reach the stored result; only the explicit recomputation below
  // picks up the 60.
  EXPECT_EQ(character_->GetRange().GetMaximum(), 6.0);
  character_->ComputeRangeAndBounds();
  EXPECT_EQ(character_->GetRange().GetMaximum(), 60.0);
}

TEST_F(CharacterTest, RealTimeCharacter_ComputesNothing) {
  // The constructor's true makes the character a real-time one, seen below as sub-kind 1.
  VRef<VDataCharacter> live = MakeRef<VDataCharacter>(true);
  skeleton_->AddData(live.get());
  AddSegmentFolder(*skeleton_, "Pelvis");
  EXPECT_EQ(live->GetSubKind(), 1);
  // Range and bounds count as set although nothing was gathered, so IsSet alone does not show that
  // there is data; the maximum is still 0.
  EXPECT_TRUE(live->GetRange().IsSet());
  EXPECT_TRUE(live->GetBounds().IsSet());
  EXPECT_EQ(live->GetRange().GetMaximum(), 0.0);
}

// Stands in for the workspace: it notes the calls and makes no visual, so the tests need no 3-D
// scene. Services it does not override keep their do-nothing defaults.
class RecordingServices : public VSubjectModelServices {
 public:
  VVisual* CreateCharacterVisual(VDataCharacter& character, VVisual*) override {
    created.push_back(&character);
    return nullptr;
  }
  void NotifyActiveTimeChanged() override { ++redraws; }
  std::vector<VDataCharacter*> created;
  int redraws = 0;
};

TEST_F(CharacterTest, ModelEdited_RedrawsAndOtherCodesStop) {
  RecordingServices services;
  // Declared after services, so it is destroyed first and the previous services are back in force
  // before the recorder goes.
  ScopedSubjectModelServices scope(services);
  VRef<VDataMarker> watcher = MakeRef<VDataMarker>();
  watcher->SetSource(character_.get());
  // A code other than the model-edited one must return 0 and ask for no redraw.
  EXPECT_EQ(character_->Update(45, nullptr), 0);
  EXPECT_EQ(services.redraws, 0);
  character_->Update(VDataCharacter::kCodeModelEdited, nullptr);
  EXPECT_EQ(services.redraws, 1);
  EXPECT_FALSE(character_->CreateVisual(2, nullptr));
  // The watcher lets go of the character before the test ends.
  watcher->SetSource(nullptr);
}

TEST_F(CharacterTest, Placement_FindsOrMakesTheSkeletonFolder) {
  // The subject already has a skeleton folder, so that one is returned and no second is made.
  EXPECT_EQ(character_->GetPlacementNode(subject_.get()), skeleton_.get());
  VRef<VTreeNode> other = MakeRef<VTreeNode>("Other", element_type::kSubjectData);
  trial_->AddChild(other.get(), true);
  // The other subject has no skeleton folder yet, so the call has to create one beneath it.
  VTreeNode* made = character_->GetPlacementNode(other.get());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetElementType(), element_type::kSkeleton);
  EXPECT_EQ(made->GetParent(), other.get());
  EXPECT_FALSE(character_->GetValueAt(0).IsSet());
}

TEST_F(CharacterTest, Record_WithoutSticksIsVersionDataNamesAndZero) {
  VRef<VDataCharacter> character = MakeRef<VDataCharacter>();
  character->SetSkeletonName("A");
  const std::string file = recordtest::WriteWithClassName(*character);
  // The expected record is written by hand, field by field, so a change in the order or width of a
  // field shows up as a difference in the bytes.
  std::ostringstream out;
  {
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    stream.WriteString("VDataKinematicCharacter");
    stream.WriteByte(1);
    // The qualified call writes the base class's part only, without going through the character's
    // own Write.
    character->VData::Write(stream);
    stream.WriteString("A").WriteString("");
    stream.WriteUInt(0);
    // The sentinel closes the record, so missing or surplus bytes before it are noticed too.
    stream.WriteUInt(recordtest::kSentinel);
    // The stream must be flushed before out is read.
    stream.Flush();
  }
  EXPECT_EQ(file, out.str());
}

}  // namespace
