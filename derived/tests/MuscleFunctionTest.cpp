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
#include "foundation/VObjectStreamerIOStream.h"
#include "subjectmodel/VCylinder.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VModelFrame.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace {

constexpr double kRadius = 0.04;  // the cylinder round the knee
constexpr int32_t kLastFrame = 100;
constexpr double kRate = 100.0;
// Thigh-side origin and shank-side insertion, each in its segment's coordinates.
const C3Vector kOrigin(0.0, 0.02, 0.3);
const C3Vector kInsertion(0.0, 0.02, -0.3);

// Knee flexion: the shank turns about the thigh's x axis, by -(0.5 + t) radians at time t.
double KneeAngle(int32_t frame) { return -(0.5 + frame / kRate); }

VWrapVector W(const C3Vector& v) { return {v.x, v.y, v.z}; }

C3Vector Carry(const C3Matrix& pose, C3Vector p) {
  pose.Transform(p);
  return p;
}

// A muscle of the knee: its path at a frame runs from the origin over the cylinder at the knee
// (carried by the thigh) to the insertion, each point named after its segment. The muscle node
// that builds paths from its model is not part of this test; this one stands in for it with the
// real segments and wrap geometry.
class KneeMuscle : public VDataMuscle {
 public:
  KneeMuscle(VDataSegment& thigh, VDataSegment& shank) : thigh_(thigh), shank_(shank) {
    cylinder_.SetDimensions(kRadius, 0, 0.2);
  }

  const VType& GetValueAt(int32_t frame) const override {
    path_ = VMusclePointArray();
    const VMatrix thigh = thigh_.GetValueAt(frame).AsVMatrix();
    const VMatrix shank = shank_.GetValueAt(frame).AsVMatrix();
    if (frame == kModelFrame || !thigh.IsSet() || !shank.IsSet()) return path_;
    const C3Vector origin = Carry(thigh, kOrigin);
    const C3Vector insertion = Carry(shank, kInsertion);
    // The cylinder lies along the thigh's x axis through the knee.
    const VWrapVector rows[3] = {{thigh[1].x, thigh[2].x, thigh[0].x},
                                 {thigh[1].y, thigh[2].y, thigh[0].y},
                                 {thigh[1].z, thigh[2].z, thigh[0].z}};
    cylinder_.SetPose(W(thigh[3]), rows);
    cylinder_.SetConstraintPoint(W(Carry(thigh, C3Vector(0, 1, 0))));
    VWrapPath wrap;
    double length = 0;
    cylinder_.Wrap(W(origin), W(insertion), wrap, length);
    std::vector<VMusclePointType>& points = path_.GetPoints();
    points.emplace_back(origin, "Thigh");
    for (const VWrapPathPoint& p : wrap) points.emplace_back(p.x, p.y, p.z, "Thigh");
    points.emplace_back(insertion, "Shank");
    path_.SetStatus(VType::kStatusSet);
    return path_;
  }

 protected:
  ~KneeMuscle() override = default;

 private:
  VDataSegment& thigh_;
  VDataSegment& shank_;
  mutable VCylinder cylinder_;
  mutable VMusclePointArray path_;
};

class MuscleFunctionTest : public model_tree::ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    std::vector<C3Vector> o, a, l, p, so, sa, sl, sp;
    for (int32_t f = 0; f <= kLastFrame; ++f) {
      const double phi = KneeAngle(f);
      o.emplace_back(0, 0, 0);
      a.emplace_back(1, 0, 0);
      l.emplace_back(0, 1, 0);
      p.emplace_back(0, 0, 1);
      so.emplace_back(0, 0, 0);
      sa.emplace_back(1, 0, 0);
      sl.emplace_back(0.0, std::cos(phi), std::sin(phi));
      sp.emplace_back(0.0, -std::sin(phi), std::cos(phi));
    }
    AddTrajectory(*subject_, "THIO", o);
    AddTrajectory(*subject_, "THIA", a);
    AddTrajectory(*subject_, "THIL", l);
    AddTrajectory(*subject_, "THIP", p);
    AddTrajectory(*subject_, "SHAO", so);
    AddTrajectory(*subject_, "SHAA", sa);
    AddTrajectory(*subject_, "SHAL", sl);
    AddTrajectory(*subject_, "SHAP", sp);
    thigh_folder_ = AddSegmentFolder(*skeleton_, "Thigh");
    shank_folder_ = AddSegmentFolder(*thigh_folder_, "Shank");
    SegmentOf(*thigh_folder_)->SetMarkerNames({"THIO", "THIA", "THIL", "THIP"});
    SegmentOf(*shank_folder_)->SetMarkerNames({"SHAO", "SHAA", "SHAL", "SHAP"});
    ASSERT_TRUE(SegmentOf(*thigh_folder_)->ResolveReferences());
    ASSERT_TRUE(SegmentOf(*shank_folder_)->ResolveReferences());
    knee_ = JointOf(*shank_folder_);
    knee_->SetName("Knee");
    knee_->SetType(VKinematicJoint::kHinge);
    knee_->SetAxis(0, C3Vector(1, 0, 0));
    knee_->SetLabels({"Flexion"});

    muscle_ = MakeRef<KneeMuscle>(*SegmentOf(*thigh_folder_), *SegmentOf(*shank_folder_));
    muscle_->SetName("Rectus");
    const VRange period(0.0, kLastFrame / kRate, U("s"));
    const VRange frames(0, kLastFrame);
    muscle_->SetProperty("TimePeriod", "", &period);
    muscle_->SetProperty("FrameRange", "", &frames);
    VDataMuscle::SDefinition& d = muscle_->GetDefinition();
    d.maximum_force = 1000;
    d.optimal_fibre_length = 100;
    d.tendon_slack_length = 520;
    d.maximum_velocity = 10;
    model_ = MakeRef<VDataMuscleModel>();
    model_->SetKind("HILL");
    muscle_->SetMuscleModel(model_.get());
  }
  void TearDown() override {
    muscle_ = nullptr;
    model_ = nullptr;
    ModelTreeTest::TearDown();
  }

  // The wrapped length: two tangents and the arc over the angle the ends make round the knee.
  static double ClosedFormLength(int32_t frame) {
    const double d = std::hypot(kOrigin.y, kOrigin.z);
    const double apart = std::numbers::pi - 2 * std::atan2(kOrigin.y, kOrigin.z) - KneeAngle(frame);
    return 2 * std::sqrt(d * d - kRadius * kRadius) +
           kRadius * (apart - 2 * std::acos(kRadius / d));
  }

  // The length of the path through the sampled contact points: the two tangents and one chord
  // per sampling step of the arc.
  static double SampledLength(int32_t frame) {
    const double theta = Wrapped(frame);
    const double steps = std::ceil(theta / VWrapObject::kSamplingStep);
    const double d = std::hypot(kOrigin.y, kOrigin.z);
    return 2 * std::sqrt(d * d - kRadius * kRadius) +
           2 * kRadius * steps * std::sin(theta / (2 * steps));
  }
  // The angle the muscle turns over the cylinder.
  static double Wrapped(int32_t frame) {
    const double d = std::hypot(kOrigin.y, kOrigin.z);
    const double apart = std::numbers::pi - 2 * std::atan2(kOrigin.y, kOrigin.z) - KneeAngle(frame);
    return apart - 2 * std::acos(kRadius / d);
  }

  static double Value(const VType* value) {
    return value && value->IsSet() ? value->AsDouble() : std::nan("");
  }

  VTreeNodeSegment* thigh_folder_ = nullptr;
  VTreeNodeSegment* shank_folder_ = nullptr;
  VDataJoint* knee_ = nullptr;
  VRef<KneeMuscle> muscle_;
  VRef<VDataMuscleModel> model_;
};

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
