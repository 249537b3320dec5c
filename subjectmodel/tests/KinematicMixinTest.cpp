/*
 * Drives joints, segments, markers, sticks and a character directly, with no subject tree around
 * them, and checks what their setters store and their getters hand back. Many getters take the
 * caller's object and fill it, so a test passes one in and then inspects it. Joint parameters live
 * in parallel lists whose length follows the joint type, while segment and marker quantities carry
 * a mean, a spread and a unit. Colours come from the shared preferences, so a test writes the
 * preference before it constructs the object that should take it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "prefstore/VPreferences.h"
#include "subjectmodel/VKinematicCharacter.h"
#include "subjectmodel/VKinematicJoint.h"
#include "subjectmodel/VKinematicMarker.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/tests/SubjectModelTestSupport.h"

namespace {

class KinematicMixinTest : public SubjectModelTest {};

TEST_F(KinematicMixinTest, Joint_SetTypeSizesEveryParameterFieldAfresh) {
  VKinematicJoint joint(VKinematicJoint::kHinge);
  // The hinge has one parameter, so each list set here holds one entry, and each value differs
  // from the default expected after SetType. A field that SetType missed would still show its old
  // number or its old length.
  joint.SetMean({0.3});
  joint.SetLabels({"flexion"});
  joint.SetSigns({true});
  joint.SetEulerOrder(4);
  joint.SetT({1.0}, {true});
  joint.SetBounds({-1.0}, {1.0});
  joint.SetType(VKinematicJoint::kFree);
  EXPECT_EQ(joint.GetDegreesOfFreedom(), 6);
  EXPECT_EQ(joint.GetMean(), std::vector<double>(6, 0.0));
  EXPECT_EQ(joint.GetCurrentValues(), std::vector<double>(6, 0.0));
  std::vector<double> t;
  std::vector<bool> given;
  joint.GetT(t, given);
  EXPECT_EQ(t, std::vector<double>(6, 0.0));
  EXPECT_EQ(given, std::vector<bool>(6, false));
  EXPECT_EQ(joint.GetLabels(), std::vector<std::string>(6));
  EXPECT_EQ(joint.GetSigns(), std::vector<bool>(6, false));
  EXPECT_EQ(joint.GetEulerOrder(), 2u);
  const model_records::Matrix covariance = joint.GetCovariance();
  ASSERT_EQ(covariance.rows, 6u);
  ASSERT_EQ(covariance.columns, 6u);
  // The entries lie row by row in one list: (1,1) is entry 1 * 6 + 1 = 7 and holds 1e10, while
  // (1,2) is entry 8 and holds 0.
  for (uint32_t i = 0; i < 6; ++i) {
    for (uint32_t j = 0; j < 6; ++j)
      EXPECT_EQ(covariance.entries[i * 6 + j], i == j ? 1e10 : 0.0) << i << "," << j;
  }
  // Bounds stay as they were.
  EXPECT_TRUE(joint.HasBounds());
}

TEST_F(KinematicMixinTest, Joint_ParameterCountsByType) {
  const struct {
    int32_t type;
    int32_t count;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 1}, {-3, 1}};
  // Type numbers outside 0 to 4, here 5 and -3, are accepted and give a joint of one parameter
  // instead of an empty one.
  for (const auto& c : cases) {
    VKinematicJoint joint(c.type);
    EXPECT_EQ(joint.GetDegreesOfFreedom(), c.count) << c.type;
    EXPECT_EQ(joint.GetMean().size(), static_cast<size_t>(c.count)) << c.type;
  }
}

TEST_F(KinematicMixinTest, Joint_SetBoundsPutsEachPairInOrder) {
  VKinematicJoint joint(VKinematicJoint::kHardySpicer);
  EXPECT_FALSE(joint.HasBounds());
  // The second pair arrives as 5 and -5 and is stored as lower -5, upper 5; the first is already
  // in order and stays.
  joint.SetBounds({0.0, 5.0}, {1.0, -5.0});
  std::vector<double> lower, upper;
  joint.GetBounds(lower, upper);
  EXPECT_EQ(lower, (std::vector<double>{0.0, -5.0}));
  EXPECT_EQ(upper, (std::vector<double>{1.0, 5.0}));
  EXPECT_TRUE(joint.HasBounds());
  // Vectors shorter than the parameter count are taken as they are.
  joint.SetBounds({3.0}, {});
  // Both vectors still hold two numbers from the call before, so this also shows that the getter
  // replaces their contents.
  joint.GetBounds(lower, upper);
  EXPECT_EQ(lower, std::vector<double>{3.0});
  EXPECT_TRUE(upper.empty());
}

TEST_F(KinematicMixinTest, Joint_AssignmentKeepsTheCurrentValues) {
  VKinematicJoint source(VKinematicJoint::kBall);
  source.SetLabels({"a", "b", "c"});
  source.SetAxis(1, C3Vector(0, 0, 1));
  source.SetCurrentValues({9.0, 9.0, 9.0});
  VKinematicJoint target(VKinematicJoint::kHinge);
  // After the assignment the target is a ball joint of three parameters with still one current
  // value. Code that copies a joint must set the current values itself before it indexes them by
  // parameter.
  target.SetCurrentValues({0.5});
  target = source;
  EXPECT_EQ(target.GetType(), VKinematicJoint::kBall);
  EXPECT_EQ(target.GetLabels(), source.GetLabels());
  EXPECT_EQ(target.GetAxis(1), C3Vector(0, 0, 1));
  EXPECT_EQ(target.GetCurrentValues(), std::vector<double>{0.5});
}

TEST_F(KinematicMixinTest, Segment_DefaultsInMetresKilogramsAndBoneColour) {
  // Red sits in the lowest byte: 0x030201 splits into 0x01, 0x02 and 0x03, which is the colour (1,
  // 2, 3) expected at the end.
  VPreferences::Instance().bone_segment_colour = 0x030201;
  VKinematicSegment segment;
  VDoubleGaussian size(5.0, 1.0);
  segment.GetSize(size);
  EXPECT_EQ(size.GetMean(), 0.0);
  EXPECT_EQ(size.GetVariance(), 1e20);
  EXPECT_EQ(size.GetUnit(), U("m"));
  VVector minimum, maximum;
  segment.GetBounds(minimum, maximum);
  EXPECT_EQ(minimum.GetVector(), C3Vector(-0.1, -0.1, 0.0));
  EXPECT_EQ(maximum.GetVector(), C3Vector(0.1, 0.1, 1.0));
  EXPECT_EQ(maximum.GetUnit(), U("m"));
  VDouble mass;
  segment.GetMass(mass);
  EXPECT_TRUE(mass.IsSet());
  EXPECT_EQ(mass.GetValue(), 1e-12);
  EXPECT_EQ(mass.GetUnit(), U("kg"));
  VVectorGaussian orientation;
  segment.GetOrientation(orientation);
  EXPECT_EQ(orientation.GetUnit(), U("rad"));
  VVector colour;
  segment.GetColour(colour);
  EXPECT_EQ(colour.GetVector(), C3Vector(1, 2, 3));
}

TEST_F(KinematicMixinTest, Segment_GaussianSettersCopyOrFuse) {
  VKinematicSegment segment;
  VVectorGaussian given(VVector(1.0, 2.0, 3.0),
                        VMatrix(C3Matrix(C3Vector(0.1, 0.0, 0.0), C3Vector(0.0, 0.1, 0.0),
                                         C3Vector(0.0, 0.0, 0.1), C3Vector())));
  // Fused into a new (unknown) position, the estimate is taken over whole.
  segment.SetPosition(given, true);
  EXPECT_EQ(segment.GetPositionRef().GetMean(), C3Vector(1, 2, 3));
  EXPECT_EQ(segment.GetPositionRef().GetCovariance(), given.GetCovariance());
  EXPECT_EQ(segment.GetPositionRef().GetSamples(), given.GetSamples());
  // Fused again, the observations pool.
  segment.SetPosition(VVectorGaussian(VVector(3.0, 2.0, 1.0), VMatrix(given.GetCovariance())),
                      true);
  // Both estimates have the same covariance and so weigh the same: x is (1 + 3) / 2 = 2, y stays 2
  // and z is (3 + 1) / 2 = 2.
  EXPECT_EQ(segment.GetPositionRef().GetMean(), C3Vector(2, 2, 2));
  EXPECT_EQ(segment.GetPositionRef().GetSamples().size(), 2u);
  // Copied, the mean and spread change and the observations stay.
  segment.SetPosition(given, false);
  EXPECT_EQ(segment.GetPositionRef().GetMean(), C3Vector(1, 2, 3));
  EXPECT_EQ(segment.GetPositionRef().GetSamples().size(), 2u);
  EXPECT_EQ(segment.GetPositionRef().GetUnit(), U("m"));

  // A getter hands mean and spread with the member's unit, not the observations.
  VVectorGaussian out;
  segment.GetPosition(out);
  EXPECT_EQ(out.GetMean(), C3Vector(1, 2, 3));
  EXPECT_EQ(out.GetUnit(), U("m"));
  EXPECT_EQ(out.GetSamples().size(), 1u);
}

TEST_F(KinematicMixinTest, MarkerAndSticks_TakeThePreferenceColours) {
  VPreferences::Instance().marker_colour = 0xFFFFFF;
  VPreferences::Instance().stick_colour = 0x03FA14;  // red 20, green 250, blue 3
  VKinematicMarker marker;
  EXPECT_EQ(marker.GetRadius(), 0.0125) << "metres: half the default 25 mm diameter";
  VVector colour;
  marker.GetColour(colour);
  EXPECT_EQ(colour.GetVector(), C3Vector(255, 255, 255));
  VVectorGaussian position;
  marker.GetPosition(position);
  EXPECT_EQ(position.GetCovariance()[1][1], 1e20);

  const VMarkerStick stick("LASI", "RASI");
  EXPECT_EQ(stick.colour.GetVector(), C3Vector(20, 250, 3));
  const VMarkerStick coloured("LASI", "RASI", VVector(1, 2, 3));
  EXPECT_EQ(coloured.colour.GetVector(), C3Vector(1, 2, 3));

  VKinematicCharacter character;
  character.SetSticks({stick, coloured, stick});
  EXPECT_EQ(character.GetSticks().size(), 3u);
}

}  // namespace
