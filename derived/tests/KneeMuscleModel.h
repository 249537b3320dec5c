#pragma once
// A knee driven by marker trajectories, as a trial's import leaves them, for the tests of the
// muscle functions and of their traces: a thigh and a shank segment built from four markers
// each, a hinge knee about the thigh's x axis, and a muscle from the thigh to the shank that
// wraps a cylinder at the knee, so that its length, velocity and moment arm have closed forms;
// its force comes from a Hill model.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "datamodel/VMusclePointArray.h"
#include "subjectmodel/VCylinder.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VModelFrame.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace knee_model {

inline constexpr double kRadius = 0.04;  // the cylinder round the knee
inline constexpr int32_t kLastFrame = 100;
inline constexpr double kRate = 100.0;
// Thigh-side origin and shank-side insertion, each in its segment's coordinates.
inline const C3Vector kOrigin(0.0, 0.02, 0.3);
inline const C3Vector kInsertion(0.0, 0.02, -0.3);

// Knee flexion: the shank turns about the thigh's x axis, by -(0.5 + t) radians at time t.
inline double KneeAngle(int32_t frame) { return -(0.5 + frame / kRate); }

inline VWrapVector W(const C3Vector& v) { return {v.x, v.y, v.z}; }

inline C3Vector Carry(const C3Matrix& pose, C3Vector p) {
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

class KneeModelTest : public model_tree::ModelTreeTest {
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

}  // namespace knee_model
