// Muscle and wrap-object nodes in a subject's tree: the path a muscle gives over its segments and
// wrap objects, the references it binds and keeps through a report's record, and the wrap
// object's kinds and active ranges.

#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VWrapObject.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace {

// Two segments built from fixed trajectories: the pelvis at the origin and the femur one metre
// along x, both with unit axes. A muscle runs from the pelvis (0, 0, 0.5) to the femur
// (0, 0, 0.5); its straight path is one metre long.
class MuscleNodeTest : public model_tree::ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    AddSegment("Pelvis", "PEL", C3Vector(0, 0, 0));
    AddSegment("Femur", "FEM", C3Vector(1, 0, 0));
    // Both pointers are borrowed. A segment lives as long as something holds its folder, so a test
    // that removes a folder must stop using the pointer.
    pelvis_ = SegmentOf(*dynamic_cast<VTreeNodeSegment*>(skeleton_->FindNode("Pelvis", true)));
    femur_ = SegmentOf(*dynamic_cast<VTreeNodeSegment*>(skeleton_->FindNode("Femur", true)));
    muscle_set_ = MakeRef<VTreeNode>(element_type::kMuscleSet);
    subject_->AddChild(muscle_set_.get(), true);
    wraps_ = MakeRef<VTreeNode>(element_type::kWrapObjects);
    muscles_ = MakeRef<VTreeNode>(element_type::kMuscles);
    muscle_set_->AddChild(wraps_.get(), true);
    muscle_set_->AddChild(muscles_.get(), true);

    muscle_ = MakeRef<VDataMuscle>();
    muscle_->SetName("Psoas");
    muscle_->SetOriginSegment(pelvis_);
    muscle_->SetInsertionSegment(femur_);
    // Attachment points are given in the coordinates of their own segment. The femur's origin is
    // (1, 0, 0) with unit axes, so the insertion (0, 0, 0.5) ends up at (1, 0, 0.5) in the path.
    muscle_->GetDefinition().origin_point = VVector(C3Vector(0.0, 0.0, 0.5));
    muscle_->GetDefinition().insertion_point = VVector(C3Vector(0.0, 0.0, 0.5));
    muscles_->AddData(muscle_.get());
  }
  void TearDown() override {
    muscle_ = nullptr;
    muscle_set_ = nullptr;
    wraps_ = nullptr;
    muscles_ = nullptr;
    ModelTreeTest::TearDown();
  }

  // A segment folder under the skeleton whose four trajectories hold one pose for three frames.
  void AddSegment(const std::string& name, const std::string& prefix, const C3Vector& at) {
    // Repeats one shifted point for frames 0 to 2, which makes frame 3 the first one without data.
    // For the femur, shifted(1, 0, 0) gives (2, 0, 0) three times.
    auto shifted = [&](double x, double y, double z) {
      return std::vector<C3Vector>(3, C3Vector(at.x + x, at.y + y, at.z + z));
    };
    AddTrajectory(*subject_, prefix + "O", shifted(0, 0, 0));
    AddTrajectory(*subject_, prefix + "A", shifted(1, 0, 0));
    AddTrajectory(*subject_, prefix + "L", shifted(0, 1, 0));
    AddTrajectory(*subject_, prefix + "P", shifted(0, 0, 1));
    VTreeNodeSegment* folder = AddSegmentFolder(*skeleton_, name);
    SegmentOf(*folder)->SetMarkerNames({prefix + "O", prefix + "A", prefix + "L", prefix + "P"});
    ASSERT_TRUE(SegmentOf(*folder)->ResolveReferences());
  }

  // The returned pointer stays valid because the wraps_ folder holds a reference after the local
  // one is gone. The object acts on no muscle until AddWrapObject lists it there.
  VDataWrapObject* AddWrap(const std::string& name, int32_t kind, VData* segment,
                           const C3Matrix& placement) {
    VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
    wrap->SetName(name);
    wrap->SetLocalMatrix(VMatrix(placement));
    wrap->SetKind(kind);
    wrap->SetConstraintPoint(VVector(C3Vector(0.0, 0.0, 1.0)));
    wrap->SetSegment(segment);
    wraps_->AddData(wrap.get());
    return wrap.get();
  }

  // A sphere of radius 0.2 at the middle of the straight path, on the pelvis.
  VDataWrapObject* AddSphere(const std::string& name) {
    // The matrix holds three axes of length 0.2, which set the radius, and then the centre. The
    // sphere reaches from z = 0.25 to z = 0.65 and the straight path runs at z = 0.5, so the line
    // cuts through it and has to bend.
    return AddWrap(name, VDataWrapObject::kSphere, pelvis_,
                   C3Matrix(C3Vector(0.2, 0.0, 0.0), C3Vector(0.0, 0.2, 0.0),
                            C3Vector(0.0, 0.0, 0.2), C3Vector(0.5, 0.0, 0.45)));
  }

  // Adds up the distances between neighbouring path points, so a path of fewer than two points has
  // length 0. The straight path gives 0.5 + 0.5 = 1, its midpoint adding nothing.
  static double Length(const VType& value) {
    const VMusclePointArray path = value.AsVMusclePointArray();
    double length = 0.0;
    for (int32_t i = 1; i < path.GetSize(); ++i) {
      const C3Vector& a = path[i - 1];
      const C3Vector& b = path[i];
      length += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                          (a.z - b.z) * (a.z - b.z));
    }
    return length;
  }

  VDataSegment* pelvis_ = nullptr;
  VDataSegment* femur_ = nullptr;
  VRef<VTreeNode> muscle_set_;
  VRef<VTreeNode> wraps_;
  VRef<VTreeNode> muscles_;
  VRef<VDataMuscle> muscle_;
};

TEST_F(MuscleNodeTest, AStraightMuscleHasOriginMidpointAndInsertion) {
  const VType& value = muscle_->GetValueAt(1);
  ASSERT_TRUE(value.IsSet());
  const VMusclePointArray path = value.AsVMusclePointArray();
  ASSERT_EQ(path.GetSize(), 3);
  EXPECT_EQ(path[0].GetVector(), C3Vector(0.0, 0.0, 0.5));
  EXPECT_EQ(path[1].GetVector(), C3Vector(0.5, 0.0, 0.5));
  EXPECT_EQ(path[2].GetVector(), C3Vector(1.0, 0.0, 0.5));
  EXPECT_EQ(path[0].GetName(), "Pelvis");
  EXPECT_EQ(path[1].GetName(), "Femur") << "the midpoint is named like the insertion";
  EXPECT_EQ(path[2].GetName(), "Femur");
  EXPECT_EQ(muscle_->GetUnit(), U("m"));
  EXPECT_FALSE(muscle_->GetValueAt(3).IsSet()) << "past the trajectories";
}

TEST_F(MuscleNodeTest, WrapObjectsBendThePathAndAnUnposableOneTakesThemAllOut) {
  VDataWrapObject* sphere = AddSphere("Ball");
  ASSERT_TRUE(muscle_->AddWrapObject(sphere));
  EXPECT_FALSE(muscle_->AddWrapObject(sphere)) << "listed once";
  EXPECT_FALSE(muscle_->AddWrapObject(nullptr));
  // Kept as the reference for the later steps, which change the wrap list or the sphere's kind. No
  // refresh is called in between, so the muscle itself has to notice each change.
  const double wrapped = Length(muscle_->GetValueAt(0));
  // Over a sphere of radius 0.2 whose centre lies 0.05 below the line: longer than a metre.
  EXPECT_GT(wrapped, 1.0 + 1e-3);
  const VMusclePointArray path = muscle_->GetValueAt(0).AsVMusclePointArray();
  ASSERT_GT(path.GetSize(), 3);
  EXPECT_EQ(path[1].GetName(), "Pelvis") << "contact points are named after the wrap's segment";

  // With a second wrap object that rides on no segment, no frame can pose it: the path is the
  // straight one again.
  VDataWrapObject* loose = AddWrap("Loose", VDataWrapObject::kSphere, nullptr, C3Matrix());
  // The second argument names the entry to insert in front of, so loose goes before sphere
  // although it was added later.
  ASSERT_TRUE(muscle_->AddWrapObject(loose, sphere));
  EXPECT_EQ(muscle_->GetWrapObjects(), (std::vector<VDataWrapObject*>{loose, sphere}));
  EXPECT_EQ(muscle_->GetValueAt(0).AsVMusclePointArray().GetSize(), 3);
  EXPECT_NEAR(Length(muscle_->GetValueAt(0)), 1.0, 1e-12);

  EXPECT_EQ(muscle_->RemoveWrapObject(loose), sphere);
  EXPECT_EQ(muscle_->RemoveWrapObject(loose), nullptr) << "no longer listed";
  EXPECT_NEAR(Length(muscle_->GetValueAt(0)), wrapped, 1e-12);

  // A wrap object of no known kind has no geometry: muscles pass it straight.
  sphere->SetKind(4);
  EXPECT_EQ(sphere->GetWrapObject(), nullptr);
  EXPECT_NEAR(Length(muscle_->GetValueAt(0)), 1.0, 1e-12);
  sphere->SetKind(VDataWrapObject::kSphere);
  EXPECT_NEAR(Length(muscle_->GetValueAt(0)), wrapped, 1e-12) << "the new geometry is taken";
}

TEST_F(MuscleNodeTest, ActiveRangesSwitchAWrapObjectFrameByFrame) {
  VDataWrapObject* sphere = AddSphere("Ball");
  muscle_->AddWrapObject(sphere);
  // Active while the x of a trajectory lies within [0.5, 1.5]: frames 0 and 1 only.
  VDataTimeVectors* gate =
      AddTrajectory(*subject_, "Gate",
                    {C3Vector(1.0, 0.0, 0.0), C3Vector(0.5, 0.0, 0.0), C3Vector(2.0, 0.0, 0.0)});
  // The gate's x values are 1.0, 0.5 and 2.0 against limits of 0.5 and 1.5. Frame 1 sits exactly
  // on the lower limit and counts as inside, frame 2 lies beyond the upper one.
  VDataWrapObject::SActiveRange range;
  range.data = gate;
  range.component = 0;
  range.range = VRange(0.5, 1.5);
  EXPECT_TRUE(sphere->AddActiveRange(range));
  // The component plays no part in the duplicate check: with the same data and limits, y is
  // refused just as x would be. Moving the upper limit to 1.6 is enough to make the range a new
  // one.
  range.component = 1;
  EXPECT_FALSE(sphere->AddActiveRange(range)) << "equal limits on the same data";
  range.range = VRange(0.5, 1.6);
  EXPECT_TRUE(sphere->AddActiveRange(range));
  sphere->RemoveActiveRange(1);
  EXPECT_GT(Length(muscle_->GetValueAt(0)), 1.0 + 1e-3);
  EXPECT_GT(Length(muscle_->GetValueAt(1)), 1.0 + 1e-3) << "the lower limit is inside";
  EXPECT_NEAR(Length(muscle_->GetValueAt(2)), 1.0, 1e-12) << "inactive: the straight path";
  EXPECT_FALSE(sphere->GetValueAt(2).IsSet());
  EXPECT_TRUE(sphere->GetValueAt(0).IsSet());

  // The range's data going drops the range: the sphere is active everywhere.
  trajectories_->ResolveReferences();
  // The wrap object does not keep a range whose data is gone. With the list empty nothing limits
  // it, so frame 2, straight a moment ago, is bent again.
  subject_->RemoveElement(gate);
  EXPECT_TRUE(sphere->GetActiveRanges().empty());
  EXPECT_GT(Length(muscle_->GetValueAt(2)), 1.0 + 1e-3);
}

TEST_F(MuscleNodeTest, ASegmentThatGoesLeavesTheMuscleWithoutValue) {
  ASSERT_TRUE(muscle_->GetValueAt(0).IsSet());
  // This extra reference splits the removal into two stages. RemoveChild only takes the folder out
  // of the tree, with the segment still alive; the segment goes when the reference is dropped
  // below.
  VRef<VTreeNode> femur_folder(femur_->GetParent());
  skeleton_->RemoveChild(femur_folder.get());
  EXPECT_FALSE(muscle_->GetValueAt(0).IsSet()) << "a segment outside the tree";
  // The last reference is dropped here, and the muscle's link to the insertion segment turns null
  // by itself. femur_ must not be used from here on. The origin, still in the tree, stays bound.
  femur_folder = nullptr;
  EXPECT_EQ(muscle_->GetInsertionSegment(), nullptr) << "the segment went";
  EXPECT_FALSE(muscle_->GetValueAt(0).IsSet());
  EXPECT_EQ(muscle_->GetOriginSegment(), pelvis_);
}

TEST_F(MuscleNodeTest, ARecordReadBackBindsTheSameObjects) {
  VDataWrapObject* sphere = AddSphere("Ball");
  VDataTimeVectors* gate = AddTrajectory(*subject_, "Gate", {{1, 0, 0}});
  VDataWrapObject::SActiveRange range;
  range.data = gate;
  range.range = VRange(0.5, 1.5);
  sphere->AddActiveRange(range);
  muscle_->AddWrapObject(sphere);
  VRef<VDataMuscleModel> model = MakeRef<VDataMuscleModel>();
  model->SetName("Hill");
  model->SetKind("HILL");
  muscle_set_->AddData(model.get());
  muscle_->SetMuscleModel(model.get());

  // The references go into the record as paths and are looked up in the live tree on reading, so
  // the new muscle must end up with the very same pointers and not with copies of the objects.
  VRef<VDataMuscle> muscle = DynamicRefCast<VDataMuscle>(
      recordtest::ReadWithClassName(recordtest::WriteWithClassName(*muscle_)));
  ASSERT_TRUE(muscle);
  EXPECT_EQ(muscle->GetOriginSegment(), pelvis_);
  EXPECT_EQ(muscle->GetInsertionSegment(), femur_);
  EXPECT_EQ(muscle->GetWrapObjects(), (std::vector<VDataWrapObject*>{sphere}));
  EXPECT_EQ(muscle->GetMuscleModel(), model.get());
  EXPECT_FALSE(muscle->IsNew());
  EXPECT_NEAR(Length(muscle->GetValueAt(0)), Length(muscle_->GetValueAt(0)), 1e-12);
  // A wrap object renamed after it was bound is written under its new path.
  sphere->SetName("Hip Ball");
  VRef<VDataMuscle> renamed = DynamicRefCast<VDataMuscle>(
      recordtest::ReadWithClassName(recordtest::WriteWithClassName(*muscle_)));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->GetWrapObjects(), (std::vector<VDataWrapObject*>{sphere}));

  VRef<VDataWrapObject> wrap = DynamicRefCast<VDataWrapObject>(
      recordtest::ReadWithClassName(recordtest::WriteWithClassName(*sphere)));
  ASSERT_TRUE(wrap);
  EXPECT_EQ(wrap->GetSegment(), pelvis_);
  EXPECT_NE(wrap->GetWrapObject(), nullptr) << "the geometry of its kind";
  ASSERT_EQ(wrap->GetActiveRanges().size(), 1u);
  EXPECT_EQ(wrap->GetActiveRanges()[0].data, gate);

  // Read where the segments cannot be found, the paths are kept and written back unchanged.
  const std::string record = recordtest::WriteWithClassName(*muscle_);
  // A second reference keeps the trial and all below it alive while it is out of the tree, so that
  // it can be put back at the end.
  VRef<VTreeNode> trial = trial_;
  source_->GetRoot()->RemoveChild(trial_.get());
  VRef<VDataMuscle> orphan = DynamicRefCast<VDataMuscle>(recordtest::ReadWithClassName(record));
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->GetOriginSegment(), nullptr);
  EXPECT_TRUE(orphan->GetWrapObjects().empty());
  EXPECT_FALSE(orphan->GetValueAt(0).IsSet());
  EXPECT_EQ(recordtest::WriteWithClassName(*orphan), record);
  source_->GetRoot()->AddChild(trial.get(), false);
}

TEST_F(MuscleNodeTest, NewMuscleSetObjectsArePlacedInTheirFoldersAndDescribeThemselves) {
  VRef<VTreeNode> bare = MakeRef<VTreeNode>("Joe", element_type::kSubjectData);
  trial_->AddChild(bare.get(), true);
  VRef<VDataWrapObject> wrap = MakeRef<VDataWrapObject>();
  // The subject has no muscle set yet, so asking for the place creates both the Muscle Set and the
  // folder below it. The muscle's request then finds that Muscle Set and adds only its own folder.
  VTreeNode* wrap_folder = wrap->GetPlacementNode(bare.get());
  ASSERT_NE(wrap_folder, nullptr);
  EXPECT_EQ(wrap_folder->GetElementType(), element_type::kWrapObjects);
  EXPECT_EQ(wrap_folder->GetParent()->GetElementType(), element_type::kMuscleSet);
  VTreeNode* muscle_folder = muscle_->GetPlacementNode(bare.get());
  ASSERT_NE(muscle_folder, nullptr);
  EXPECT_EQ(muscle_folder->GetElementType(), element_type::kMuscles);
  EXPECT_EQ(muscle_folder->GetParent(), wrap_folder->GetParent()) << "one Muscle Set folder";

  VDataWrapObject* ball = AddSphere("Ball");
  const std::string text = ball->GetDescription();
  EXPECT_NE(text.find("Subject Name: Jane\r\n"), std::string::npos) << text;
  EXPECT_NE(muscle_->GetDescription().find("Data origin: Walk01\r\n"), std::string::npos);
}

TEST_F(MuscleNodeTest, TheSpannedJointsLieBetweenTheMusclesSegments) {
  // Pelvis > Thigh > Shank, and Foot beside Shank under Thigh.
  VTreeNodeSegment* pelvis = dynamic_cast<VTreeNodeSegment*>(pelvis_->GetParent());
  VTreeNodeSegment* thigh = AddSegmentFolder(*pelvis, "Thigh");
  VTreeNodeSegment* shank = AddSegmentFolder(*thigh, "Shank");
  VTreeNodeSegment* foot = AddSegmentFolder(*thigh, "Foot");
  struct SCase {
    VTreeNodeSegment* origin;
    VTreeNodeSegment* insertion;
    std::vector<VTreeNodeSegment*> joints;  // whose joints are spanned
  };
  // Each segment has the joint to its parent, so the way between two segments takes the joints of
  // both branches but not that of the segment where they meet. They are listed from the insertion
  // to the origin: pelvis to shank gives shank, thigh, and the reverse gives thigh, shank. Shank
  // to foot meets at the thigh, whose own joint is left out.
  const SCase cases[] = {{pelvis, shank, {shank, thigh}},
                         {shank, pelvis, {thigh, shank}},
                         {shank, foot, {foot, shank}},
                         {shank, shank, {}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.origin->GetDisplayName() + " to " + c.insertion->GetDisplayName());
    muscle_->SetOriginSegment(SegmentOf(*c.origin));
    muscle_->SetInsertionSegment(SegmentOf(*c.insertion));
    // The call rebuilds the list for the segments just set and returns its length. Asking for the
    // joint at that length gives null.
    ASSERT_EQ(muscle_->UpdateSpannedJoints(), static_cast<int32_t>(c.joints.size()));
    for (size_t i = 0; i < c.joints.size(); ++i)
      EXPECT_EQ(muscle_->GetJoint(static_cast<int32_t>(i)), JointOf(*c.joints[i]));
    EXPECT_EQ(muscle_->GetJoint(static_cast<int32_t>(c.joints.size())), nullptr);
  }
}

// A whole side word is matched before a single letter, and the case is kept: Left Hip becomes
// Right Hip, where the letter rule would have given Reft Hip. Stripping removes only the side
// itself, so the space after a word stays. A name with no side at its front comes back unchanged.
TEST(MuscleSideNames, TheFirstSideWordSwapsAndStrips) {
  struct SCase {
    std::string name;
    std::string swapped;
    std::string stripped;
  };
  const SCase cases[] = {
      {"LEFT Knee", "RIGHT Knee", " Knee"},
      {"Left Hip", "Right Hip", " Hip"},
      {"left ankle", "right ankle", " ankle"},
      {"LKnee", "RKnee", "Knee"},
      {"rknee", "lknee", "knee"},
      {"Right", "Left", ""},
      {"Pelvis", "Pelvis", "Pelvis"},
      {"", "", ""},
      // Any name that begins with one of the side letters is taken as sided.
      {"Lumbar", "Rumbar", "umbar"},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(VDataMuscle::SwapSideName(c.name), c.swapped) << c.name;
    EXPECT_EQ(VDataMuscle::StripSidePrefix(c.name), c.stripped) << c.name;
  }
}

}  // namespace
