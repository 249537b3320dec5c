// The muscle functions over a knee driven by marker trajectories: a muscle from the thigh to the
// shank wraps a cylinder at the knee, so that its length, velocity and moment arm have closed
// forms; its force comes from the muscle's Hill model.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "datamodel/VMusclePointArray.h"
#include "datamodel/VString.h"
#include "datamodel/VTypeRegistry.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionMuscleForce.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "derived/VDataFunctionMuscleMoment.h"
#include "derived/VDataFunctionMuscleMomentArm.h"
#include "derived/VDataFunctionMuscleVelocity.h"
#include "derived/VTypePredicateMuscleLength.h"
#include "derived/tests/KneeMuscleModel.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "subjectmodel/VDataWrapObject.h"

using knee_model::kLastFrame;
using knee_model::kRadius;

namespace {

class MuscleFunctionTest : public knee_model::KneeModelTest {};

}  // namespace

TEST_F(MuscleFunctionTest, LengthFollowsTheWrappedKnee) {
  VDataFunctionMuscleLength absolute(VDataFunctionMuscleLength::kAbsolute);
  VDataFunctionMuscleLength optimal(VDataFunctionMuscleLength::kOptimal);
  VDataFunctionMuscleLength anatomical(VDataFunctionMuscleLength::kAnatomical);
  for (int32_t frame : {0, 37, 100}) {
    // The path's points sample the arc, whose corners they cut by a little.
    const double expected = SampledLength(frame);
    EXPECT_NEAR(Value(absolute.Evaluate(*muscle_, frame, false)), expected, 1e-8) << frame;
    EXPECT_LT(expected, ClosedFormLength(frame));
    EXPECT_GT(expected, ClosedFormLength(frame) - 1e-3);
    EXPECT_NEAR(Value(optimal.Evaluate(*muscle_, frame, false)), expected / 0.1, 1e-7) << frame;
    // No path in the model's pose: the ratio divides by 1.
    EXPECT_EQ(Value(anatomical.Evaluate(*muscle_, frame, false)),
              Value(absolute.Evaluate(*muscle_, frame, false)));
  }
  EXPECT_EQ(absolute.GetUnit(), U("m"));
  EXPECT_EQ(optimal.GetUnit(), U("L/L(opt)"));
  EXPECT_EQ(anatomical.GetUnit(), U("L/L(anat)"));
  EXPECT_FALSE(absolute.Evaluate(*muscle_, kLastFrame + 1, false)->IsSet());
  const VString label("Rectus");
  EXPECT_EQ(absolute.MakeLabel(&label), "Rectus (Length)");
}

TEST_F(MuscleFunctionTest, PathLengthOfPointArrays) {
  VMusclePointArray path;
  path.GetPoints().emplace_back(0.0, 0.0, 0.0, "A");
  EXPECT_EQ(VTypePredicateMuscleLength::PathLength(path), 0.0);
  path.GetPoints().emplace_back(0.0, 0.3, 0.0, "A");
  path.GetPoints().emplace_back(0.4, 0.3, 0.0, "B");
  EXPECT_NEAR(VTypePredicateMuscleLength::PathLength(path), 0.7, 1e-15);
  // A value that holds no path converts to no value.
  EXPECT_FALSE(VTypePredicateMuscleLength().Convert(VMusclePointArray()).IsSet());
}

TEST_F(MuscleFunctionTest, VelocityIsTheRadiusTimesTheTurningRate) {
  // The knee turns at 1 rad/s, so the wrapped arc lengthens at r m/s; the chords through its
  // sampled points at r cos(half a step's angle).
  VDataFunctionMuscleVelocity velocity(0);
  VDataFunctionMuscleVelocity normalised(1);
  for (int32_t frame : {20, 50, 80}) {
    const double theta = Wrapped(frame);
    const double steps = std::ceil(theta / VWrapObject::kSamplingStep);
    const double expected = kRadius * std::cos(theta / (2 * steps));
    EXPECT_NEAR(Value(velocity.Evaluate(*muscle_, frame, false)), expected, 5e-4) << frame;
    // Normalised by the maximum velocity, 10 optimal lengths (1 m) per second.
    EXPECT_NEAR(Value(normalised.Evaluate(*muscle_, frame, false)),
                Value(velocity.Evaluate(*muscle_, frame, false)) / 1.0, 1e-12);
  }
  EXPECT_EQ(velocity.GetUnit(), U("m/s"));
  EXPECT_EQ(normalised.GetUnit(), U("V/V(max)"));
  EXPECT_FALSE(velocity.Evaluate(*muscle_, kLastFrame + 5, false)->IsSet());
}

TEST_F(MuscleFunctionTest, ForceComesFromTheMusclesModel) {
  VDataFunctionMuscleForce force(0);
  VDataFunctionMuscleForce normalised(1);
  for (int32_t frame : {10, 60}) {
    const double newtons = Value(force.Evaluate(*muscle_, frame, false));
    ASSERT_FALSE(std::isnan(newtons)) << frame;
    // The model is handed the smoothed length and velocity in millimetres.
    double expected = 0;
    ASSERT_TRUE(model_->ComputeForce(muscle_->GetParameters(), force.GetLength().GetValue() * 1000,
                                     force.GetVelocity().GetValue() * 1000, 1.0, expected, false));
    EXPECT_NEAR(newtons, expected, 1e-9);
    EXPECT_NEAR(force.GetLength().GetValue(), SampledLength(frame), 2e-4);
    EXPECT_NEAR(Value(normalised.Evaluate(*muscle_, frame, false)), newtons / 1000, 1e-12);
  }
  EXPECT_EQ(force.GetUnit(), U("N"));
  // Without a muscle model there is no force.
  muscle_->SetMuscleModel(nullptr);
  force.InvalidateCache();
  EXPECT_FALSE(force.Evaluate(*muscle_, 10, false)->IsSet());
  // A model that gives none (a discrete model with empty curves) gives no value either.
  VRef<VDataMuscleModel> empty = MakeRef<VDataMuscleModel>();
  muscle_->SetMuscleModel(empty.get());
  EXPECT_FALSE(force.Evaluate(*muscle_, 10, false)->IsSet());
  muscle_->SetMuscleModel(nullptr);
}

TEST_F(MuscleFunctionTest, MomentArmIsTheCylindersRadius) {
  VDataFunctionMuscleMomentArm arm(knee_, 0);
  EXPECT_EQ(arm.GetProximalNames().count("Thigh"), 1u);
  EXPECT_EQ(arm.GetDistalNames().count("Shank"), 1u);
  EXPECT_EQ(arm.GetAxisLabel(), "Flexion");
  for (int32_t frame : {0, 45, 100}) {
    EXPECT_NEAR(Value(arm.Evaluate(*muscle_, frame, false)), kRadius, 1e-12) << frame;
    // It agrees with the length's rate of change as the knee turns (a frame is 0.01 rad).
    if (frame > 0 && frame < kLastFrame) {
      const double rate = (ClosedFormLength(frame + 1) - ClosedFormLength(frame - 1)) / 0.02;
      EXPECT_NEAR(Value(arm.Evaluate(*muscle_, frame, false)), rate, 1e-9);
    }
  }
  EXPECT_EQ(arm.GetUnit(), U("MA"));
  const VString label("Rectus(x)");
  EXPECT_EQ(arm.MakeLabel(&label), "Rectus(x)(Knee Flexion Moment Arm)");
  EXPECT_EQ(arm.MakeShortLabel(&label), "Rectus");
  // An axis index past the joint's degrees of freedom, or no joint, has no value.
  VDataFunctionMuscleMomentArm past(knee_, 1);
  EXPECT_FALSE(past.Evaluate(*muscle_, 10, false)->IsSet());
  VDataFunctionMuscleMomentArm none;
  EXPECT_FALSE(none.Evaluate(*muscle_, 10, false)->IsSet());
}

TEST_F(MuscleFunctionTest, MomentArmOfAHingeAboutTheParentsXAxis) {
  // Joint centre at the origin, B = (0, 0, -0.05) distal and A = (0, 0.1, -0.05) proximal: the
  // pull runs along y at 0.05 below the axis.
  class TwoPoints : public VDataMuscle {
   public:
    const VType& GetValueAt(int32_t) const override {
      path_ = VMusclePointArray();
      path_.GetPoints().emplace_back(0.0, 0.1, -0.05, "Thigh");
      path_.GetPoints().emplace_back(0.0, 0.0, -0.05, "Shank");
      path_.SetStatus(VType::kStatusSet);
      return path_;
    }
    mutable VMusclePointArray path_;
  };
  VRef<TwoPoints> muscle = MakeRef<TwoPoints>();
  VDataFunctionMuscleMomentArm arm(knee_, 0);
  EXPECT_NEAR(Value(arm.Evaluate(*muscle, 0, false)), 0.05, 1e-15);
}

TEST_F(MuscleFunctionTest, MomentIsForceTimesMomentArm) {
  VDataFunctionMuscleMoment moment(knee_, 0);
  VDataFunctionMuscleForce force(0);
  for (int32_t frame : {15, 70}) {
    const double expected = Value(force.Evaluate(*muscle_, frame, false)) * kRadius;
    EXPECT_NEAR(Value(moment.Evaluate(*muscle_, frame, false)), expected, 1e-9) << frame;
  }
  EXPECT_EQ(moment.GetUnit(), U("Nm"));
  const VString label("Rectus(x)");
  EXPECT_EQ(moment.MakeShortLabel(&label), "Rectus(1)");
  EXPECT_EQ(moment.MakeLabel(&label), "Rectus(x)(Knee Flexion Moment)");
  // The moment arm has no value without a joint, so neither has the moment.
  VDataFunctionMuscleMoment without;
  EXPECT_FALSE(without.Evaluate(*muscle_, 15, false)->IsSet());
}

TEST_F(MuscleFunctionTest, TheJointsEndLeavesTheMomentArmWithoutJoint) {
  auto arm = std::make_unique<VDataFunctionMuscleMomentArm>(knee_, 0);
  // The shank's folder, and with it the knee, leaves the report.
  VRef<VTreeNode> keep(shank_folder_);
  thigh_folder_->RemoveChild(shank_folder_);
  keep = nullptr;
  EXPECT_EQ(arm->GetJoint(), nullptr);
  EXPECT_FALSE(arm->Evaluate(*muscle_, 10, false)->IsSet());
}

TEST_F(MuscleFunctionTest, RecordsRoundTripThroughTheFactory) {
  struct Case {
    std::unique_ptr<VDataFunction> function;
    std::function<void(const VDataFunction&)> check;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<VDataFunctionMuscleLength>(2), [](const VDataFunction& f) {
                     EXPECT_EQ(dynamic_cast<const VDataFunctionMuscleLength&>(f).GetKind(), 2);
                   }});
  cases.push_back({std::make_unique<VDataFunctionMuscleVelocity>(1), [](const VDataFunction& f) {
                     EXPECT_EQ(dynamic_cast<const VDataFunctionMuscleVelocity&>(f).IsNormalised(),
                               1);
                   }});
  cases.push_back({std::make_unique<VDataFunctionMuscleForce>(1), [](const VDataFunction& f) {
                     EXPECT_EQ(dynamic_cast<const VDataFunctionMuscleForce&>(f).IsNormalised(), 1);
                   }});
  cases.push_back(
      {std::make_unique<VDataFunctionMuscleMomentArm>(knee_, 0), [this](const VDataFunction& f) {
         auto& arm = dynamic_cast<const VDataFunctionMuscleMomentArm&>(f);
         EXPECT_EQ(arm.GetJoint(), knee_);
         EXPECT_EQ(arm.GetAxisLabel(), "Flexion");
       }});
  cases.push_back(
      {std::make_unique<VDataFunctionMuscleMoment>(knee_, 0), [this](const VDataFunction& f) {
         auto& moment = dynamic_cast<const VDataFunctionMuscleMoment&>(f);
         EXPECT_EQ(moment.GetJoint(), knee_);
         EXPECT_EQ(moment.GetAxisIndex(), 0);
       }});
  for (Case& c : cases) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      WriteDataFunctionRecord(stream, *c.function);
      stream.Flush();
    }
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    std::unique_ptr<VDataFunction> read = ReadDataFunctionRecord(stream);
    ASSERT_NE(read, nullptr);
    std::string code, original;
    EXPECT_EQ(read->GetTypeCode(code), c.function->GetTypeCode(original));
    c.check(*read);
  }
}

TEST_F(MuscleFunctionTest, OlderRecordsReadWithTheirDefaults) {
  // Records written before the kind and the normalised flag were stored.
  auto read = [](VDataFunction& function, const std::function<void(VObjectStreamer&)>& write) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      write(stream);
      stream.WriteUInt(0xABCD);
      stream.Flush();
    }
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    function.Load(stream);
    uint32_t end = 0;
    stream.ReadUInt(end);
    EXPECT_EQ(end, 0xABCDu) << "the record was not read exactly";
  };
  VDataFunctionMuscleLength length(2);
  read(length, [](VObjectStreamer& s) { s.WriteByte(1).WriteByte(1); });
  EXPECT_EQ(length.GetKind(), 0);
  EXPECT_EQ(length.GetUnit(), U("m"));
  VDataFunctionMuscleForce force(1);
  read(force, [](VObjectStreamer& s) {
    s.WriteByte(1);
    VDataFunctionWithDifferential(3, 2, 1, 20.0).Save(s);
  });
  EXPECT_EQ(force.IsNormalised(), 0);
  EXPECT_EQ(force.GetUnit(), U("N"));
  // A version this build does not know is refused.
  VDataFunctionMuscleVelocity velocity;
  EXPECT_ANY_THROW(read(velocity, [](VObjectStreamer& s) { s.WriteByte(3); }));
}

namespace {

// The knee's muscle as a subject's Muscle Set holds it: a muscle node bound to the thigh and the
// shank, wrapping a cylinder node that rides on the thigh.
class BoundMuscleTest : public knee_model::KneeModelTest {
 protected:
  void SetUp() override {
    KneeModelTest::SetUp();
    muscle_set_ = MakeRef<VTreeNode>(element_type::kMuscleSet);
    subject_->AddChild(muscle_set_.get(), true);
    VRef<VTreeNode> wraps = MakeRef<VTreeNode>(element_type::kWrapObjects);
    VRef<VTreeNode> muscles = MakeRef<VTreeNode>(element_type::kMuscles);
    muscle_set_->AddChild(wraps.get(), true);
    muscle_set_->AddChild(muscles.get(), true);

    // The cylinder lies along the thigh's x axis through the knee; it wraps on the thigh's +y
    // side.
    VRef<VDataWrapObject> cylinder = MakeRef<VDataWrapObject>();
    cylinder->SetName("Knee Cylinder");
    cylinder->SetLocalMatrix(
        VMatrix(C3Matrix(C3Vector(0.0, kRadius, 0.0), C3Vector(0.0, 0.0, kRadius),
                         C3Vector(0.2, 0.0, 0.0), C3Vector(0.0, 0.0, 0.0))));
    cylinder->SetKind(VDataWrapObject::kCylinder);
    cylinder->SetConstraintPoint(VVector(C3Vector(0.0, 1.0, 0.0)));
    cylinder->SetSegment(SegmentOf(*thigh_folder_));
    wraps->AddData(cylinder.get());

    bound_ = MakeRef<VDataMuscle>();
    bound_->SetName("Rectus");
    bound_->SetOriginSegment(SegmentOf(*thigh_folder_));
    bound_->SetInsertionSegment(SegmentOf(*shank_folder_));
    bound_->GetDefinition().origin_point = VVector(knee_model::kOrigin);
    bound_->GetDefinition().insertion_point = VVector(knee_model::kInsertion);
    bound_->GetDefinition().optimal_fibre_length = 100;
    ASSERT_TRUE(bound_->AddWrapObject(cylinder.get()));
    muscles->AddData(bound_.get());
  }
  void TearDown() override {
    bound_ = nullptr;
    muscle_set_ = nullptr;
    KneeModelTest::TearDown();
  }

  VRef<VTreeNode> muscle_set_;
  VRef<VDataMuscle> bound_;
};

}  // namespace

TEST_F(BoundMuscleTest, ABoundMuscleGivesItsLengthOverTheTrial) {
  VDataFunctionMuscleLength absolute(VDataFunctionMuscleLength::kAbsolute);
  VDataFunctionMuscleLength optimal(VDataFunctionMuscleLength::kOptimal);
  for (int32_t frame = 0; frame <= kLastFrame; frame += 10) {
    const double expected = SampledLength(frame);
    // The node poses the cylinder through its placement, so round-off differs a little.
    EXPECT_NEAR(Value(absolute.Evaluate(*bound_, frame, false)), expected, 1e-7) << frame;
    EXPECT_NEAR(Value(optimal.Evaluate(*bound_, frame, false)), expected / 0.1, 1e-6) << frame;
  }
  // The path runs from the thigh over the cylinder to the shank, each point named after its
  // segment.
  const VMusclePointArray path = bound_->GetValueAt(50).AsVMusclePointArray();
  ASSERT_GT(path.GetSize(), 3);
  EXPECT_EQ(path[0].GetName(), "Thigh");
  EXPECT_EQ(path[1].GetName(), "Thigh");
  EXPECT_EQ(path[path.GetSize() - 1].GetName(), "Shank");
  EXPECT_FALSE(absolute.Evaluate(*bound_, kLastFrame + 1, false)->IsSet()) << "past the trial";
  // The muscle spans the knee, and so does its moment arm.
  EXPECT_EQ(bound_->UpdateSpannedJoints(), 1);
  EXPECT_EQ(bound_->GetJoint(0), knee_);
  EXPECT_EQ(bound_->GetJoint(1), nullptr);
}
