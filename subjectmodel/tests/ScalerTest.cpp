// Model scaling over synthetic marker data made from known segment lengths and a known hip
// centre: the sizes, the model marker and the joint centre are recovered; degenerate input
// (markers on one line, a single pose, a joint that never turns) is reported and never leaves
// numbers that are not numbers in the model.

#include <gtest/gtest.h>

#include <cmath>

#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VVectorGaussian.h"
#include "foundation/C3Matrix.h"
#include "foundation/VXMLPlatform.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/DesktopLook.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/SubjectModelStrings.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VKinematicModelReader.h"
#include "subjectmodel/VKinematicModelScaler.h"
#include "subjectmodel/VKinematicModelWriter.h"
#include "subjectmodel/tests/ModelTreeSupport.h"

namespace ids = resources::ids;
namespace prompt = plat::prompt;

namespace {

constexpr int32_t kFrames = 40;
constexpr double kPelvisSize = 0.3;
constexpr double kThighSize = 0.42;
// The hip centre, fixed in the world; in the thigh's frame it lies one thigh length along z.
const C3Vector kHip(0.1, 0.05, -0.05);
const C3Vector kHipInThigh(0.0, 0.0, 1.0);
// A model marker on the thigh, in thigh lengths.
const C3Vector kKneeInThigh(0.0, 0.1, 0.05);

C3Vector Add(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
C3Vector Sub(const C3Vector& a, const C3Vector& b) {
  return C3Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

bool Finite(const C3Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The thigh's orientation at a frame: turns about x and y that vary from frame to frame.
C3Matrix ThighTurn(int32_t frame) {
  C3Matrix turn(0.4 * std::sin(frame * 0.2), C3Vector(1.0, 0.0, 0.0));
  turn.Multiply(C3Matrix(0.3 * std::cos(frame * 0.15), C3Vector(0.0, 1.0, 0.0)));
  return turn;
}

// A small deterministic disturbance of a marker, within +-amplitude.
C3Vector Noise(int32_t frame, int32_t marker, double amplitude) {
  auto wobble = [&](int32_t k) {
    return amplitude * std::sin(frame * 12.9898 + marker * 78.233 + k * 37.719);
  };
  return C3Vector(wobble(0), wobble(1), wobble(2));
}

class ScalerTest : public model_tree::ModelTreeTest {
 protected:
  void SetUp() override {
    ModelTreeTest::SetUp();
    xml_.InitialiseXMLPlatform();
    pelvis_ = AddSegmentFolder(*skeleton_, "Pelvis");
    thigh_ = AddSegmentFolder(*pelvis_, "Thigh");
    JointOf(*pelvis_)->SetType(VKinematicJoint::kFree);
    JointOf(*thigh_)->SetType(VKinematicJoint::kBall);
    JointOf(*thigh_)->SetName("Hip");
    SegmentOf(*pelvis_)->SetMarkerNames({"PELO", "PELA", "PELL", "PELP"});
    SegmentOf(*thigh_)->SetMarkerNames({"THIO", "THIA", "THIL", "THIP"});
    // A model read from a file: absolute values, not yet normalised.
    SegmentOf(*pelvis_)->SetSize(VDoubleGaussian(0.25, 1e20), false);
    SegmentOf(*thigh_)->SetSize(VDoubleGaussian(0.5, 1e20), false);
    knee_ = AddModelMarker(*thigh_, "LKNE", C3Vector(0.0, 0.05, 0.02));
    knee_->SetLabel("LKNE");
    character_->MarkAbsolute();
  }
  void TearDown() override {
    VPreferences::Instance().auto_scale_kinematic_models = 0;
    ModelTreeTest::TearDown();
  }

  // Marker trajectories of the pelvis (still, at the origin) and of the thigh turning about the
  // hip, sampled at 100 Hz. `flat_from` makes the thigh's markers lie on one line from that
  // frame on; `still` keeps the thigh from turning.
  void AddTrials(double noise, int32_t flat_from = kFrames, bool still = false) {
    std::vector<C3Vector> po, pa, pl, pp, to, ta, tl, tp, knee;
    for (int32_t f = 0; f < kFrames; ++f) {
      po.emplace_back(0.0, 0.0, 0.0);
      pa.emplace_back(1.0, 0.0, 0.0);
      pl.emplace_back(0.0, 1.0, 0.0);
      pp.emplace_back(0.0, 0.0, kPelvisSize);
      const C3Matrix turn = still ? C3Matrix() : ThighTurn(f);
      // The thigh's pose: its axes scaled by its length, its origin placed so that the hip
      // centre is kHipInThigh in its frame.
      C3Matrix pose = turn;
      pose.Scale(kThighSize);
      C3Vector hip = kHipInThigh;
      pose.Transform(hip);  // without translation yet
      pose.Translation() = Sub(kHip, hip);
      const C3Vector o = pose.Translation();
      to.push_back(Add(o, Noise(f, 0, noise)));
      ta.push_back(Add(Add(o, turn[0]), Noise(f, 1, noise)));
      tl.push_back(f >= flat_from ? Add(Add(o, turn[0]), turn[0])
                                  : Add(Add(o, turn[1]), Noise(f, 2, noise)));
      tp.push_back(Add(
          Add(o, C3Vector(turn[2].x * kThighSize, turn[2].y * kThighSize, turn[2].z * kThighSize)),
          Noise(f, 3, noise)));
      C3Vector k = kKneeInThigh;
      pose.Transform(k);
      knee.push_back(k);
    }
    Trajectory("PELO", po);
    Trajectory("PELA", pa);
    Trajectory("PELL", pl);
    Trajectory("PELP", pp);
    Trajectory("THIO", to);
    Trajectory("THIA", ta);
    Trajectory("THIL", tl);
    Trajectory("THIP", tp);
    Trajectory("LKNE", knee);
    ASSERT_TRUE(SegmentOf(*pelvis_)->ResolveReferences());
    ASSERT_TRUE(SegmentOf(*thigh_)->ResolveReferences());
    knee_->ResolveReferences();
    ASSERT_NE(knee_->GetSource(), nullptr);
  }

  // The segments' defining trajectories lie in the subject's folder, the model markers' in its
  // Trajectories folder.
  void Trajectory(const std::string& name, const std::vector<C3Vector>& points) {
    VDataTimeVectors* series =
        AddTrajectory(name == "LKNE" ? *trajectories_ : *subject_, name, points);
    const VRange period(0.0, (kFrames - 1) / 100.0, U("s"));
    const VRange frames(0, kFrames - 1);
    series->SetProperty("TimePeriod", "", &period);
    series->SetProperty("FrameRange", "", &frames);
  }

  // Makes the hip indeterminate: the thigh's position and the hip's position each bound to a
  // parameter that is no segment's size.
  void BindHipToParameters() {
    parameters_ = MakeRef<VTreeNode>(element_type::kSubjectParameters);
    subject_->AddChild(parameters_.get(), true);
    for (const char* name : {"HipX", "HipY"}) {
      VRef<VDataParameter> parameter =
          MakeRef<VDataParameter>(VDouble(0.1, U("mm")), VDouble(1e20, U("mm")));
      parameter->SetName(name);
      parameters_->AddData(parameter.get());
    }
    dynamic_cast<VDataParameter*>(parameters_->GetData(0))
        ->BindSegmentPosition(SegmentOf(*thigh_), 0, 1.0);
    dynamic_cast<VDataParameter*>(parameters_->GetData(1))
        ->BindJointPosition(JointOf(*thigh_), 0, 1.0);
  }

  VXMLPlatform xml_;
  VTreeNodeSegment* pelvis_ = nullptr;
  VTreeNodeSegment* thigh_ = nullptr;
  VDataMarker* knee_ = nullptr;
  VRef<VTreeNode> parameters_;
};

TEST_F(ScalerTest, SizesAndModelMarkersComeFromTheTrial) {
  AddTrials(0.0);
  VKinematicModelScaler scaler(skeleton_.get());
  ASSERT_TRUE(scaler.HasPosesToFit());
  ASSERT_TRUE(scaler.Scale()) << scaler.GetErrorText();
  EXPECT_TRUE(character_->IsNormalised());
  const VDoubleGaussian& pelvis = SegmentOf(*pelvis_)->GetSizeRef();
  // Trajectories keep single precision.
  EXPECT_NEAR(pelvis.GetMean(), kPelvisSize, 1e-6);
  EXPECT_NEAR(pelvis.GetVariance(), 0.0, 1e-12);
  EXPECT_NEAR(SegmentOf(*thigh_)->GetSizeRef().GetMean(), kThighSize, 1e-6);
  // The model marker in thigh lengths.
  const C3Vector knee = knee_->GetPositionRef().GetMean();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(knee[i], kKneeInThigh[i], 1e-6) << i;
}

TEST_F(ScalerTest, AnIndeterminateHipIsFoundFromTheMotionWithinTheNoise) {
  AddTrials(1e-5);
  BindHipToParameters();
  prompts()
      .expect_message_box()
      .with_text("Optimising Indeterminate Joint")
      .answer(prompt::kAnswerOk);
  VKinematicModelScaler scaler(skeleton_.get());
  ASSERT_TRUE(scaler.Scale()) << scaler.GetErrorText();
  // The hip in the pelvis's frame (pelvis lengths) and in the thigh's frame (thigh lengths).
  const C3Vector in_pelvis = SegmentOf(*thigh_)->GetPositionRef().GetMean();
  const C3Vector in_thigh = JointOf(*thigh_)->GetPositionRef().GetMean();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(in_pelvis[i], kHip[i] / kPelvisSize, 1e-3) << i;
    EXPECT_NEAR(in_thigh[i], kHipInThigh[i], 1e-3) << i;
  }
}

TEST_F(ScalerTest, PointAndHingeSolversRecoverTheirCentres) {
  // Poses of two frames that turn about a common point: c_P in the parent, c_S in the segment.
  const C3Vector c_p(0.2, -0.1, 0.3);
  const C3Vector c_s(0.05, 0.4, -0.2);
  VKinematicModelScaler::PoseList parent, segment, hinge_parent, hinge_segment;
  for (int32_t f = 0; f < 12; ++f) {
    VKinematicModelScaler::SPose p;
    p.t = C3Vector(0.01 * f, 0.3, -0.02 * f);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) p.r[r][c] = r == c ? 0.5 : 0.0;
    for (bool hinge : {false, true}) {
      const C3Matrix turn = hinge ? C3Matrix(0.1 * f, C3Vector(0.0, 0.0, 1.0)) : ThighTurn(f);
      VKinematicModelScaler::SPose s;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.r[r][c] = turn[c][r];
      // R_P c_P + t_P = R_S c_S + t_S.
      const C3Vector world(0.5 * c_p.x + p.t.x, 0.5 * c_p.y + p.t.y, 0.5 * c_p.z + p.t.z);
      C3Vector turned(0, 0, 0);
      for (int r = 0; r < 3; ++r)
        turned[r] = s.r[r][0] * c_s.x + s.r[r][1] * c_s.y + s.r[r][2] * c_s.z;
      s.t = Sub(world, turned);
      (hinge ? hinge_parent : parent).push_back(p);
      (hinge ? hinge_segment : segment).push_back(s);
    }
  }
  C3Vector in_p, in_s;
  ASSERT_TRUE(VKinematicModelScaler::SolvePointCentre(parent, segment, in_p, in_s));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(in_p[i], c_p[i], 1e-8) << i;
    EXPECT_NEAR(in_s[i], c_s[i], 1e-8) << i;
  }
  // About the z axis: the centres' components along the axis are zero in both frames, the rest
  // as given.
  ASSERT_TRUE(VKinematicModelScaler::SolveHingeCentre(hinge_parent, hinge_segment, in_p, in_s));
  EXPECT_NEAR(in_p.z, 0.0, 1e-8);
  EXPECT_NEAR(in_s.z, 0.0, 1e-8);
  EXPECT_NEAR(in_p.x, c_p.x, 1e-8);
  EXPECT_NEAR(in_s.y, c_s.y, 1e-8);

  // Degenerate input: a single pose pair, and pairs that never turn against each other.
  const VKinematicModelScaler::PoseList one_p(parent.begin(), parent.begin() + 1);
  const VKinematicModelScaler::PoseList one_s(segment.begin(), segment.begin() + 1);
  const VKinematicModelScaler::PoseList still_s(12, segment[3]);
  EXPECT_FALSE(VKinematicModelScaler::SolvePointCentre(one_p, one_s, in_p, in_s));
  EXPECT_FALSE(VKinematicModelScaler::SolvePointCentre(parent, still_s, in_p, in_s));
  EXPECT_FALSE(VKinematicModelScaler::SolveHingeCentre(parent, still_s, in_p, in_s));
  EXPECT_FALSE(VKinematicModelScaler::SolveHingeCentre({}, {}, in_p, in_s));
}

TEST_F(ScalerTest, MarkersOnOneLineLeaveTheirFramesOut) {
  // From frame 30 on the thigh's markers are collinear: those frames pose nothing.
  AddTrials(0.0, 30);
  VKinematicModelScaler scaler(skeleton_.get());
  ASSERT_TRUE(scaler.Scale()) << scaler.GetErrorText();
  EXPECT_NEAR(SegmentOf(*thigh_)->GetSizeRef().GetMean(), kThighSize, 1e-6);
  EXPECT_TRUE(Finite(SegmentOf(*thigh_)->GetPositionRef().GetMean()));
  EXPECT_TRUE(Finite(JointOf(*thigh_)->GetPositionRef().GetMean()));
  EXPECT_TRUE(Finite(knee_->GetPositionRef().GetMean()));
}

TEST_F(ScalerTest, AHipThatNeverTurnsFailsWithItsNameAndLeavesTheModel) {
  AddTrials(0.0, kFrames, true);
  BindHipToParameters();
  prompts()
      .expect_message_box()
      .with_text("Optimising Indeterminate Joint")
      .answer(prompt::kAnswerOk);
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  VKinematicModelScaler scaler(skeleton_.get());
  EXPECT_FALSE(scaler.Scale());
  EXPECT_NE(scaler.GetErrorText().find("The centre of joint Hip cannot be found: 40 frames"),
            std::string::npos)
      << scaler.GetErrorText();
  // The model is as it was read (now in its normalised form), without numbers that are none.
  EXPECT_TRUE(character_->IsNormalised());
  EXPECT_DOUBLE_EQ(SegmentOf(*thigh_)->GetSizeRef().GetMean(), 0.5);
  EXPECT_TRUE(Finite(SegmentOf(*thigh_)->GetPositionRef().GetMean()));
  EXPECT_TRUE(Finite(JointOf(*thigh_)->GetPositionRef().GetMean()));
  // A model already normalised is not scaled again.
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  VKinematicModelScaler again(skeleton_.get());
  EXPECT_FALSE(again.Scale());
}

TEST_F(ScalerTest, ATrialWithoutPosesGivesNothingToScaleTo) {
  VKinematicModelScaler scaler(skeleton_.get());
  EXPECT_FALSE(scaler.HasPosesToFit());
  // Shown on the desktop, the error box says why in its read-only text.
  std::string shown;
  {
    plat::testkit::DesktopLook desktop([&](plat::dlg::DialogDriver& d) {
      if (d.template_id() == ids::kDialogParseLog) {
        shown = d.text(static_cast<int32_t>(ids::kParseLogText));
      }
    });
    EXPECT_FALSE(scaler.Scale());
  }
  EXPECT_NE(scaler.GetErrorText().find("nothing to scale it to"), std::string::npos);
  EXPECT_NE(shown.find("nothing to scale it to"), std::string::npos) << shown;
  EXPECT_DOUBLE_EQ(SegmentOf(*thigh_)->GetSizeRef().GetMean(), 0.5) << "the model as it was";
}

// Loading a model file over a trial with poses asks whether to scale the model to it.
TEST_F(ScalerTest, LoadingAModelFileOffersTheScaling) {
  AddTrials(0.0);
  character_->SetNormalised(true);
  const std::string path = home().file("model.qsk");
  VKinematicModelWriter writer;
  ASSERT_TRUE(writer.Save(path, subject_.get(), VKinematicModelFileInfo(1, false)))
      << writer.GetErrorText();

  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelScaleQuestion).answer(prompt::kAnswerNo);
  VKinematicModelReader declined;
  ASSERT_TRUE(declined.Load(path, subject_.get(), false)) << declined.GetErrorText();
  EXPECT_NEAR(SegmentOf(*thigh_)->GetSizeRef().GetMean(), 0.5, 1e-9) << "taken as read";

  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelScaleQuestion).answer(prompt::kAnswerYes);
  VKinematicModelReader reader;
  ASSERT_TRUE(reader.Load(path, subject_.get(), false)) << reader.GetErrorText();
  EXPECT_TRUE(character_->IsNormalised());
  EXPECT_NEAR(SegmentOf(*thigh_)->GetSizeRef().GetMean(), kThighSize, 1e-6);
  EXPECT_NEAR(SegmentOf(*pelvis_)->GetSizeRef().GetMean(), kPelvisSize, 1e-6);

  // With the preference set the scaling runs without the question.
  VPreferences::Instance().auto_scale_kinematic_models = 1;
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  VKinematicModelReader automatic;
  ASSERT_TRUE(automatic.Load(path, subject_.get(), false)) << automatic.GetErrorText();
  EXPECT_NEAR(SegmentOf(*thigh_)->GetSizeRef().GetMean(), kThighSize, 1e-6);
}

}  // namespace
