// The four operators by the kinds of their operands, and the 24 named functions: their values,
// units, parse messages and behaviour without values.

#include <cmath>

#include "derived/expr/VEntityFunction.h"
#include "derived/tests/ExpressionTestSupport.h"

namespace expression_operator_test {

using namespace exprtest;

namespace {

enum class Kind { kNone, kNumber, kVector, kTransform };

// The test for a value comes first, so a vector or transform object that holds nothing counts as
// `kNone`, just like an operation that is not defined.
Kind KindOf(const VType& value) {
  if (!value.IsSet()) return Kind::kNone;
  if (value.IsMatrix()) return Kind::kTransform;
  if (value.IsVector()) return Kind::kVector;
  if (value.IsDouble()) return Kind::kNumber;
  return Kind::kNone;
}

// Rows 0 to 2 are the axes and row 3 is the translation, in the order of the `C3Matrix`
// constructor. The assertion on the kind leaves this helper alone, not the calling test, which
// goes on with its next check.
void ExpectTransform(const VType& value, const C3Matrix& expected, double tolerance = 1e-12) {
  ASSERT_EQ(KindOf(value), Kind::kTransform);
  const VMatrix transform = value.AsVMatrix();
  for (int row = 0; row < 4; ++row) {
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(transform[row][axis], expected[row][axis], tolerance) << row << "," << axis;
  }
}

class ExpressionOperatorTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    // The tests below name these objects in their texts, so changing a number here changes
    // expected results throughout. `p` and `q` lie 5 apart by the 3-4-5 triangle, and `v` and `w`
    // carry mm to show which results keep a unit.
    AddNumber("n", 2);
    AddVector("v", C3Vector(1, 2, 3), "mm");
    AddVector("w", C3Vector(4, 5, 6), "mm");
    AddVector("o", C3Vector(0, 0, 0));
    AddVector("x", C3Vector(1, 0, 0));
    AddVector("y", C3Vector(0, 1, 0));
    AddVector("p", C3Vector(0, 0, 0));
    AddVector("q", C3Vector(3, 4, 0));
    // T turns a quarter about z (x onto y) and moves by (1, 0, 0); U is a plain shift.
    T = C3Matrix(C3Vector(0, 1, 0), C3Vector(-1, 0, 0), C3Vector(0, 0, 1), C3Vector(1, 0, 0));
    U = C3Matrix(C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1), C3Vector(0, 2, 0));
    AddTransform("T", T);
    AddTransform("U", U);
    AddMissing("gap");
  }

  // Kept beside the registered objects so that tests can build their expected transforms from the
  // same numbers.
  C3Matrix T;
  C3Matrix U;
};

// The order of the operands counts: a vector times a number is a vector, but a number times a
// vector has no value, and likewise `T * v` against `v * T`. A combination without meaning is no
// parse error; the text is read and the evaluation gives no value. A missing operand does the same
// on either side.
TEST_F(ExpressionOperatorTest, OperatorsChooseByTheKindsOfTheirOperands) {
  const struct {
    const char* text;
    Kind kind;
  } cases[] = {
      {"n + n", Kind::kNumber},    {"n - n", Kind::kNumber},    {"n * n", Kind::kNumber},
      {"n / n", Kind::kNumber},    {"v + w", Kind::kVector},    {"v - w", Kind::kVector},
      {"v * w", Kind::kNumber},    {"v / w", Kind::kNone},      {"v * n", Kind::kVector},
      {"v / n", Kind::kVector},    {"v + n", Kind::kNone},      {"v - n", Kind::kNone},
      {"n * v", Kind::kNone},      {"n + v", Kind::kNone},      {"T + v", Kind::kTransform},
      {"T - v", Kind::kTransform}, {"T * v", Kind::kVector},    {"T / v", Kind::kNone},
      {"T + U", Kind::kTransform}, {"T - U", Kind::kTransform}, {"T * U", Kind::kNone},
      {"T / U", Kind::kNone},      {"T * n", Kind::kNone},      {"T + n", Kind::kNone},
      {"v * T", Kind::kNone},      {"n * T", Kind::kNone},      {"gap + n", Kind::kNone},
      {"n + gap", Kind::kNone},
  };
  for (const auto& one : cases) EXPECT_EQ(KindOf(Value(one.text)), one.kind) << one.text;
}

TEST_F(ExpressionOperatorTest, OperatorValuesAndUnits) {
  ExpectVector(Value("v + w"), C3Vector(5, 7, 9));
  ExpectVector(Value("v - w"), C3Vector(-3, -3, -3));
  ExpectVector(Value("v * 2"), C3Vector(2, 4, 6));
  EXPECT_EQ(Value("v * 2").GetUnit(), Unit("mm"));
  ExpectVector(Value("v / 4"), C3Vector(0.25, 0.5, 0.75));
  // The dot product, 4 + 10 + 18. Its unit stays that of the operands and is not squared.
  EXPECT_DOUBLE_EQ(Value("v * w").AsDouble(), 32);
  EXPECT_EQ(Value("v * w").GetUnit(), Unit("mm"));

  // The transform maps the point: p R + t.
  const VType& mapped = Value("T * v");
  // With the axes as rows, 1 * (0,1,0) + 2 * (-1,0,0) + 3 * (0,0,1) gives (-2,1,3), and the shift
  // by (1,0,0) makes it (-1,1,3).
  ExpectVector(mapped, C3Vector(1 - 2, 1, 3));
  EXPECT_EQ(mapped.GetUnit(), Unit("mm"));

  C3Matrix moved = T;
  // Adding a vector moves the origin and leaves the axes alone: (1,0,0) + (1,2,3) gives (2,2,3).
  moved.Translation() = C3Vector(2, 2, 3);
  ExpectTransform(Value("T + v"), moved);
  moved.Translation() = C3Vector(0, -2, -3);
  ExpectTransform(Value("T - v"), moved);
  EXPECT_EQ(Value("T + v").GetUnit(), Unit("mm"));  // the transform has no unit of its own
  // The expected sides come from the operators of `C3Matrix` itself, so these two lines check the
  // choice of operation and not its arithmetic.
  ExpectTransform(Value("T + U"), T + U);
  ExpectTransform(Value("T - U"), T - U);

  // Division by zero is not a missing value: the result is set and infinite, so `IsSet` alone does
  // not promise a finite number.
  const VType& quotient = Value("1 / 0");
  EXPECT_TRUE(quotient.IsSet());
  EXPECT_TRUE(std::isinf(quotient.AsDouble()));
}

TEST_F(ExpressionOperatorTest, FunctionsComputeTheirValues) {
  const double pi = 3.14159265358979323846;
  // Angles are computed in radians and merely carry deg as their unit, hence pi / 2 for `ASIN(1)`.
  // `ATAN2` takes y before x: (0, -1) points along negative x and gives pi. `DIST` answers in m,
  // while a component keeps the unit of its vector.
  const struct {
    const char* text;
    double expected;
    const char* unit;
  } numbers[] = {
      {"SIN(PI / 2)", 1, ""},
      {"COS(0)", 1, ""},
      {"TAN(PI / 4)", 1, ""},
      {"ASIN(1)", pi / 2, "deg"},
      {"ACOS(0)", pi / 2, "deg"},
      {"ATAN(1)", pi / 4, "deg"},
      {"ATAN2(1, 0)", pi / 2, "deg"},
      {"ATAN2(0, -1)", pi, "deg"},
      {"SQRT(16)", 4, ""},
      {"DIST(p, q)", 5, "m"},
      {"1(v)", 1, "mm"},
      {"2(v)", 2, "mm"},
      {"3 (v)", 3, "mm"},  // a digit before '(' is a function, not a factor
  };
  for (const auto& one : numbers) {
    const VType& value = Value(one.text);
    ASSERT_EQ(KindOf(value), Kind::kNumber) << one.text;
    EXPECT_NEAR(value.AsDouble(), one.expected, 1e-9) << one.text;
    EXPECT_EQ(value.GetUnit(), Unit(one.unit)) << one.text;
  }

  // `NORM` takes the cross product of the two directions from its first point and scales it to
  // length 1: (0,0,3) x (2,0,0) = (0,6,0) gives (0,1,0). `PERP` drops (1,1,0) onto the line
  // through the other two points, and `COMP` projects its first vector onto the second, 2 / 4 *
  // (2,0,0). On a transform 1 to 3 pick an axis, and the digit 0 or the letter O the origin, which
  // alone of these carries m.
  const struct {
    const char* text;
    C3Vector expected;
    const char* unit;
  } vectors[] = {
      {"NORM(o, x, y)", C3Vector(0, 0, 1), "m"},
      {"NORM(o, {0, 0, 3}, {2, 0, 0})", C3Vector(0, 1, 0), "m"},
      {"PERP({1, 1, 0}, o, {2, 0, 0})", C3Vector(1, 0, 0), "mm"},
      // d = (2,0,0), e = (0,2,0), H = (16 - 4) / (0 - 16) < 0, h = 4 sqrt(0.75), u = 4.
      {"CHORD(4, o, {2, 0, 0}, {0, 2, 0})", C3Vector(8.0, 8.0 * std::sqrt(0.75), 0.0), "m"},
      {"NORMALISE({3, 0, 4})", C3Vector(0.6, 0.0, 0.8), "mm"},
      {"CROSSPROD(x, y)", C3Vector(0, 0, 1), "m"},
      {"COMP({1, 1, 0}, {2, 0, 0})", C3Vector(1, 0, 0), "mm"},
      {"1(T)", C3Vector(0, 1, 0), ""},
      {"2(T)", C3Vector(-1, 0, 0), ""},
      {"3(T)", C3Vector(0, 0, 1), ""},
      {"0(T)", C3Vector(1, 0, 0), "m"},
      {"O(U)", C3Vector(0, 2, 0), "m"},
  };
  for (const auto& one : vectors) {
    const VType& value = Value(one.text);
    ExpectVector(value, one.expected, 1e-9);
    EXPECT_EQ(value.GetUnit(), Unit(one.unit)) << one.text;
  }
}

TEST_F(ExpressionOperatorTest, TransformFunctions) {
  AddTransform(
      "S", C3Matrix(C3Vector(2, 0, 0), C3Vector(0, 0, 3), C3Vector(0, -4, 0), C3Vector(5, 6, 7)));
  // Each axis is divided by its own length, here 2, 3 and 4, and the origin is dropped.
  ExpectTransform(Value("ATTITUDE(S)"), C3Matrix(C3Vector(1, 0, 0), C3Vector(0, 0, 1),
                                                 C3Vector(0, -1, 0), C3Vector(0, 0, 0)));

  // A quarter turn about z after T: T's x axis (0,1,0) turns onto (-1,0,0); the origin stays.
  C3Matrix rotated(C3Vector(-1, 0, 0), C3Vector(0, -1, 0), C3Vector(0, 0, 1), C3Vector(1, 0, 0));
  // The axis is given in the outer frame and turns each row of T, so (-1,0,0) goes to (0,-1,0)
  // while (0,0,1) stays.
  ExpectTransform(Value("ROT(T, {0, 0, 1}, PI / 2)"), rotated, 1e-9);

  // An argument of the wrong kind is found when evaluating, not when parsing, so these texts give
  // no value and no message.
  EXPECT_EQ(KindOf(Value("ATTITUDE(v)")), Kind::kNone);
  EXPECT_EQ(KindOf(Value("ROT(v, {0, 0, 1}, 1)")), Kind::kNone);
}

TEST_F(ExpressionOperatorTest, FunctionsWithoutValue) {
  // The argument of `NOFUNC` is not read as an expression, or the unknown name in it would be
  // refused. `ALIGN` has no value even with four proper points. The origin needs a transform, and
  // a component needs a vector or transform, so `O(v)`, `0(v)` and `1(n)` have none.
  const char* cases[] = {
      "NOFUNC()",
      "NOFUNC(anything at all)",
      "ALIGN(o, x, y, p)",
      "O(v)",
      "0(v)",
      "1(n)",
      "SIN(gap)",
      "DIST(p, gap)",
      "NORM(o, x, gap)",
  };
  for (const char* text : cases) EXPECT_EQ(KindOf(Value(text)), Kind::kNone) << text;

  // Without a value the number is NaN but set; a vector argument reads as NaN too.
  const VType& root = Value("SQRT(-1)");
  // A caller that tests `IsSet` alone lets this NaN through; compare `SIN(gap)` above, which is
  // not set.
  EXPECT_TRUE(root.IsSet());
  EXPECT_TRUE(std::isnan(root.AsDouble()));
  EXPECT_TRUE(std::isnan(Value("SIN(v)").AsDouble()));
}

TEST_F(ExpressionOperatorTest, FunctionTextsAreRefusedWithTheirMessages) {
  // The first closing bracket ends the arguments. `SIN(COS(n))` thus leaves `COS(n` unclosed, and
  // `ATAN2((n), 1)` sees just one argument, `(n`. `SIN` takes a single argument, so `n, v` is
  // tried as one operand and comes back whole. Elsewhere the message is the operand that could not
  // be read.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"SIN(COS(n))", "Could not find a \")\" to match the bracket of type \"(\"."},
      {"ATAN2(n)", "Invalid argument to function ATAN2:\n"},
      {"SIN( )", "Invalid argument to function SIN:\n"},
      {"SIN(n, v)", "n, v"},
      {"ATAN2((n), 1)", "Invalid number of arguments for function ATAN2"},
      {"SIN(n", "Could not find a \")\" to match the bracket of type \"(\"."},
      {"DIST(p, 1e3)", "1e3"},
      {"sin(n)", "sin"},  // names are upper case; the number kind refuses the rest
  };
  for (const auto& one : cases) EXPECT_EQ(ParseError(one.text), one.message) << one.text;
}

TEST_F(ExpressionOperatorTest, FunctionParseReadsTheNameArgumentsAndWhatFollows) {
  // The commas inside the square brackets and braces must not split the arguments: five of the six
  // commas lie there, and two arguments remain.
  auto* function = dynamic_cast<VEntityFunction*>(Parse("DIST([o, x, y, xyz], {1, 2, 3}) * 2"));
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->GetFunctionIndex(), 14);
  ASSERT_NE(function->GetArgument(0), nullptr);
  ASSERT_NE(function->GetArgument(1), nullptr);
  EXPECT_EQ(function->GetArgument(2), nullptr);
  // The text behind the closing bracket is not lost; the `*` hangs on the function as its
  // operator.
  ASSERT_NE(function->GetOperator(), nullptr);

  for (int i = 0; i < VEntityFunction::kFunctionCount; ++i) {
    EXPECT_GE(VEntityFunction::GetArgumentCount(i), 0);
    EXPECT_LE(VEntityFunction::GetArgumentCount(i), 4);
  }
  // Index 11 here and 14 above pin the order of the function table, so an insertion before them
  // shows up.
  EXPECT_STREQ(VEntityFunction::GetFunctionName(11), "CHORD");
  EXPECT_EQ(VEntityFunction::GetArgumentCount(11), 4);
}

// Both arguments depend on the frame, so a result kept from an earlier frame would show. At frame
// 2 the vector is (6,8,0), giving 10 + 6 * 2 = 22.
TEST_F(ExpressionOperatorTest, FunctionsEvaluateFrameByFrame) {
  AddData("m",
          [](int32_t f) { return std::make_unique<VVector>(C3Vector(3.0 * f, 4.0 * f, 0.0)); });
  Parse("DIST(o, m) + 1(m) * 2");
  for (int32_t f = 0; f < 4; ++f) EXPECT_DOUBLE_EQ(ValueAt(f).AsDouble(), 5.0 * f + 6.0 * f);
}

TEST_F(ExpressionOperatorTest, NegatedFunctionChangesSignAtEveryEvaluation) {
  Parse("-SQRT(SAMPLE)");
  EXPECT_DOUBLE_EQ(ValueAt(4).AsDouble(), -2);
  EXPECT_DOUBLE_EQ(ValueAt(9).AsDouble(), -3);
  // A refresh at the same frame computes the root anew before the sign is applied. Negating a kept
  // result in place would give +3 here.
  EXPECT_DOUBLE_EQ(ValueAt(9, 1).AsDouble(), -3);
  Parse("-NORMALISE({0, 2, 0})");
  ExpectVector(ValueAt(0), C3Vector(0, -1, 0));
  ExpectVector(ValueAt(0, 1), C3Vector(0, -1, 0));
}

}  // namespace

}  // namespace expression_operator_test
