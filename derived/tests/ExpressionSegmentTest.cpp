// Segment and rotation operands: the frame a segment builds from three points in each axis
// order, the Euler angles a rotation takes of one transform or of one relative to another, the
// choice between the two Euler solutions, and the messages of bad texts.

#include <array>
#include <cmath>

#include "derived/expr/VEntityRotation.h"
#include "derived/expr/VEntitySegment.h"
#include "derived/tests/ExpressionTestSupport.h"

namespace expression_segment_test {

using namespace exprtest;

namespace {

class ExpressionSegmentTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    AddVector("O", C3Vector(0, 0, 0));
    AddVector("X", C3Vector(2, 0, 0));
    AddVector("Y", C3Vector(0, 1, 0));
    AddVector("P", C3Vector(1, 2, 3));
    AddTransform("I", C3Matrix());
    AddMissing("gap");
  }

  void ReplaceTransform(const std::string& name, const C3Matrix& value) {
    chain_.reset();
    if (VData* old = trajectories_->FindData(name, false, false)) trajectories_->RemoveElement(old);
    AddTransform(name, value);
  }

  // The rotation's angles in degrees.
  static C3Vector Degrees(const VType& value) {
    const VVector angles = value.AsVVector();
    return C3Vector(angles.x / kDegree, angles.y / kDegree, angles.z / kDegree);
  }
};

void ExpectRows(const VType& value, const C3Vector (&rows)[4], const std::string& what) {
  ASSERT_TRUE(value.IsMatrix()) << what;
  ASSERT_TRUE(value.IsSet()) << what;
  const VMatrix transform = value.AsVMatrix();
  for (int row = 0; row < 4; ++row) {
    EXPECT_NEAR(transform[row].x, rows[row].x, 1e-12) << what << " row " << row;
    EXPECT_NEAR(transform[row].y, rows[row].y, 1e-12) << what << " row " << row;
    EXPECT_NEAR(transform[row].z, rows[row].z, 1e-12) << what << " row " << row;
  }
}

TEST_F(ExpressionSegmentTest, SegmentBuildsTheFrameFromOriginAndTwoDirections) {
  // P0 = X / |X| = (1,0,0); P1 = (Y x X) scaled = (0,0,-1); P2 = (X x (Y x X)) scaled = (0,1,0);
  // the rows are arranged by the order and multiplied by |X| = 2.
  const C3Vector p0(2, 0, 0), p1(0, 0, -2), p2(0, 2, 0);
  const C3Vector m0(-2, 0, 0), m1(0, 0, 2), m2(0, -2, 0);
  const struct {
    const char* order;
    C3Vector rows[3];
  } cases[] = {
      {"xyz", {p0, p1, p2}}, {"xzy", {p0, m2, p1}}, {"yxz", {m1, p0, p2}},
      {"yzx", {p2, p0, p1}}, {"zxy", {p1, p2, p0}}, {"zyx", {m2, p1, p0}},
  };
  for (const auto& one : cases) {
    const std::string text = std::string("[O, X, Y, ") + one.order + "]";
    const C3Vector rows[4] = {one.rows[0], one.rows[1], one.rows[2], C3Vector(0, 0, 0)};
    const VType& value = Value(text);
    ExpectRows(value, rows, text);
    EXPECT_EQ(value.GetUnit(), VUnitManager::GetDefaultUnit()) << text;
  }

  // The origin row is A.
  const C3Vector moved[4] = {p0, p1, p2, C3Vector(1, 2, 3)};
  ExpectRows(Value("[P, X, Y, xyz]"), moved, "origin P");
}

TEST_F(ExpressionSegmentTest, SegmentIgnoresWhatFollowsItAndItsSign) {
  const C3Vector rows[4] = {C3Vector(2, 0, 0), C3Vector(0, 0, -2), C3Vector(0, 2, 0),
                            C3Vector(0, 0, 0)};
  ExpectRows(Value("[O, X, Y, xyz] + P"), rows, "followed");
  ExpectRows(Value("-[O, X, Y, xyz]"), rows, "negated");
  // Inside a bracket the text after the closing bracket is lost with the rest.
  ExpectRows(Value("([O, X, Y, xyz]) * P"), rows, "bracketed");
  // As a function's argument it is complete.
  ExpectVector(Value("0([P, X, Y, xyz])"), C3Vector(1, 2, 3));
  // Nor does an operator after it: the value is the segment's.
  ExpectRows(Value("[O, X, Y, xyz] * {1, 0, 0}"), rows, "times a point");
}

TEST_F(ExpressionSegmentTest, SegmentWithoutAValueOrWithParallelDirections) {
  EXPECT_FALSE(Value("[O, gap, Y, xyz]").IsSet());
  EXPECT_FALSE(Value("[O, X, 5, xyz]").IsSet());  // a number is no point

  const VType& parallel = Value("[O, X, X, xyz]");
  EXPECT_TRUE(parallel.IsSet());
  EXPECT_TRUE(std::isnan(parallel.AsVMatrix()[1].x));
}

TEST_F(ExpressionSegmentTest, SegmentFollowsItsPointsFrameByFrame) {
  AddData("moving", [](int32_t f) { return std::make_unique<VVector>(C3Vector(f, 0, 0)); });
  Parse("[moving, X, Y, xyz]");
  for (int32_t f = 0; f < 3; ++f) {
    const C3Vector rows[4] = {C3Vector(2, 0, 0), C3Vector(0, 0, -2), C3Vector(0, 2, 0),
                              C3Vector(f, 0, 0)};
    ExpectRows(ValueAt(f), rows, "frame " + std::to_string(f));
  }
}

TEST_F(ExpressionSegmentTest, SegmentAndRotationTextsAreRefusedWithTheirMessages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[O, X, Y, xyz ]", "xyz "},  // the token is not trimmed at its end
      {"[O, X, Y, abc]", "abc"},
      {"[O, X, Y, xy]", "xy"},
      {"[O, X, Y]", "Y]"},
      {"[, X, Y, xyz]", ", X, Y, xyz]"},
      {"[O, X, Y, ]", "]"},
      {"[O, X, Y, xyz", "Could not find a \"]\" to match the bracket of type \"[\"."},
      {"<I>", "Not enough arguments in function <>.\nA minimum of 2 is required."},
      {"<xyz, I>", "Axes order token must be the last argument!\n\" I>\" is not valid."},
      {"<I, xyz", "Could not find a \">\" to match the bracket of type \"<\"."},
      {"<>", ">"},
      {"<I, 1e3, xyz>", "1e3"},
  };
  for (const auto& one : cases) EXPECT_EQ(ParseError(one.text), one.message) << one.text;
}

TEST_F(ExpressionSegmentTest, RotationOfOneTransformIsRelativeToTheGlobalFrame) {
  const VType& none = Value("<I, xyz>");
  ASSERT_TRUE(none.IsSet());
  EXPECT_EQ(none.GetUnit(), Unit("deg"));
  ExpectVector(none, C3Vector(0, 0, 0));

  // A turn about one axis shows as that angle alone, in every order.
  for (const char* order : {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"}) {
    for (int axis = 0; axis < 3; ++axis) {
      ReplaceTransform("R", AxisRotation(axis, 30));
      const std::string text = std::string("<R, ") + order + ">";
      C3Vector expected;
      expected[axis] = 30;
      const C3Vector degrees = Degrees(Value(text));
      EXPECT_NEAR(degrees.x, expected.x, 1e-9) << text << " axis " << axis;
      EXPECT_NEAR(degrees.y, expected.y, 1e-9) << text << " axis " << axis;
      EXPECT_NEAR(degrees.z, expected.z, 1e-9) << text << " axis " << axis;
    }
  }
}

TEST_F(ExpressionSegmentTest, RotationOfOneTransformRelativeToAnother) {
  AddTransform("A", AxisRotation(2, 20));
  AddTransform("B", AxisRotation(2, 50));
  ExpectVector(Value("<A, A, zyx>"), C3Vector(0, 0, 0));
  const C3Vector degrees = Degrees(Value("<A, B, zyx>"));
  EXPECT_NEAR(degrees.x, 0, 1e-9);
  EXPECT_NEAR(degrees.y, 0, 1e-9);
  EXPECT_NEAR(degrees.z, 30, 1e-9);

  // A turn about the reference's own z axis, the reference tilted about the laboratory's x
  // axis: the turn alone, whatever the tilt.
  for (double tilt : {0.0, 25.0, -60.0}) {
    const C3Matrix reference = AxisRotation(0, tilt);
    C3Matrix turned = AxisRotation(2, 40);
    turned.Multiply(reference);
    ReplaceTransform("P", reference);
    ReplaceTransform("D", turned);
    const C3Vector relative = Degrees(Value("<P, D, xyz>"));
    EXPECT_NEAR(relative.x, 0, 1e-9) << "tilt " << tilt;
    EXPECT_NEAR(relative.y, 0, 1e-9) << "tilt " << tilt;
    EXPECT_NEAR(relative.z, 40, 1e-9) << "tilt " << tilt;
  }

  // Scaled rows and an origin of the reference do not matter.
  C3Matrix scaled = AxisRotation(2, 20);
  scaled.ScaleRows(C3Vector(2, 3, 4));
  scaled.Translation() = C3Vector(5, 6, 7);
  AddTransform("S", scaled);
  EXPECT_NEAR(Degrees(Value("<S, B, zyx>")).z, 30, 1e-9);
}

TEST_F(ExpressionSegmentTest, RotationOfThreeNumbersIsTheNumbersInRadians) {
  const VType& value = Value("<0.1, 0.2, 0.3>");
  ExpectVector(value, C3Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(value.GetUnit(), Unit("deg"));
  EXPECT_FALSE(Value("<0.1, gap, 0.3>").IsSet());
  EXPECT_FALSE(Value("<0.1, 0.2>").IsSet());
}

TEST_F(ExpressionSegmentTest, RotationWithoutASettledMeaningHasNoValueOrDoesNotFail) {
  EXPECT_FALSE(Value("<I, P, xyz>").IsSet());  // a transform and a vector
  EXPECT_FALSE(Value("<gap, xyz>").IsSet());
  // Without an axis order the value is not settled; it must only be computed.
  for (const char* text : {"<I, I>", "<I, I, 5>", "<I, I, >"}) {
    ASSERT_NE(Parse(text), nullptr) << text;
    ValueAt(0);
  }
}

TEST_F(ExpressionSegmentTest, RotationParseKeepsTheItemsAndTheOrder) {
  auto* rotation = dynamic_cast<VEntityRotation*>(Parse("<I, I, zxy> * 2"));
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->GetAxisOrder(), "zxy");
  ASSERT_NE(rotation->GetOperator(), nullptr);

  auto* segment = dynamic_cast<VEntitySegment*>(Parse("[O, X, Y, zyx] * 2"));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->GetAxisOrder(), "zyx");
  EXPECT_EQ(segment->GetOperator(), nullptr);
}

// The previous angles choose between the two Euler solutions of "xyz": the extracted one
// (-170, 0, 0) degrees and the other one (10, 180, 180).
TEST_F(ExpressionSegmentTest, RotationTakesTheSolutionNearerThePreviousAngles) {
  const struct {
    std::array<double, 3> previous;
    C3Vector expected;
  } cases[] = {
      // The other solution lies farther; the first is kept as extracted, not unwrapped (190).
      {{180, 0, 0}, C3Vector(-170, 0, 0)},
      // The other solution lies nearer (10 degrees against 170).
      {{20, 170, 170}, C3Vector(10, 180, 180)},
      {{0, 0, 0}, C3Vector(-170, 0, 0)},
  };
  for (const auto& one : cases) {
    auto* rotation = dynamic_cast<VEntityRotation*>(Parse("<I, xyz>"));
    ASSERT_NE(rotation, nullptr);
    rotation->SetPreviousAngles(
        {one.previous[0] * kDegree, one.previous[1] * kDegree, one.previous[2] * kDegree});
    const C3Vector angles = rotation->Decompose(C3Matrix(), AxisRotation(0, -170));
    EXPECT_NEAR(angles.x / kDegree, one.expected.x, 1e-6);
    EXPECT_NEAR(angles.y / kDegree, one.expected.y, 1e-6);
    EXPECT_NEAR(angles.z / kDegree, one.expected.z, 1e-6);
    // The result becomes the previous angles.
    EXPECT_EQ(rotation->GetPreviousAngles()[0], angles.x);
  }
}

TEST_F(ExpressionSegmentTest, RotationFollowsItsTransformFrameByFrame) {
  AddData("turning", [](int32_t f) { return std::make_unique<VMatrix>(AxisRotation(0, 60 * f)); });
  Parse("<turning, xyz>");
  // Each frame's first solution lies nearer; it is given as extracted, within half a turn.
  const double expected[] = {0, 60, 120, 180, -120, -60};
  for (int32_t f = 0; f < 6; ++f) {
    const C3Vector degrees = Degrees(ValueAt(f));
    EXPECT_NEAR(std::fabs(degrees.x), std::fabs(expected[f]), 1e-6) << f;
    if (f != 3) {
      EXPECT_NEAR(degrees.x, expected[f], 1e-6) << f;
    }
    EXPECT_NEAR(degrees.y, 0, 1e-6) << f;
    EXPECT_NEAR(degrees.z, 0, 1e-6) << f;
  }
}

TEST_F(ExpressionSegmentTest, RotationAtGimbalLockGivesFiniteAngles) {
  for (const char* order : {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"}) {
    for (int axis = 0; axis < 3; ++axis) {
      ReplaceTransform("R", AxisRotation(axis, 90));
      const std::string text = std::string("<R, ") + order + ">";
      const VType& value = Value(text);
      ASSERT_TRUE(value.IsSet()) << text;
      const VVector angles = value.AsVVector();
      EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z))
          << text << " axis " << axis;
    }
  }
}

}  // namespace

}  // namespace expression_segment_test
