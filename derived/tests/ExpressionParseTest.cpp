// The expression language's chain: parsing of numbers, data objects, brackets and vectors, the
// messages of bad texts, precedence and grouping, the sign, per-frame evaluation and its cache,
// the data objects an expression reads, and the language as expression values reach it.

#include <limits>
#include <vector>

#include "derived/expr/VEntityBracket.h"
#include "derived/expr/VEntityConstant.h"
#include "derived/expr/VEntityDataObject.h"
#include "derived/expr/VOperator.h"
#include "derived/tests/ExpressionTestSupport.h"

namespace expression_parse_test {

using namespace exprtest;

namespace {

class ExpressionParseTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    // With 10, 4 and 1 the two ways of grouping a difference give different numbers. The long name
    // has blanks, so a name cannot end at the first of them.
    AddNumber("a", 10);
    AddNumber("b", 4);
    AddNumber("c", 1);
    AddNumber("Left Knee Angles", 42);
  }
};

// Grouping from the right departs from ordinary arithmetic and has to be kept: 10-4-1 read from
// the left would be 5, not 7, and 8/4/2 would be 1, not 4. Precedence still holds, so `a*b-c*2` is
// 40 - 2, and brackets force the usual reading in `(a-b)-c`.
TEST_F(ExpressionParseTest, NumbersCombineByPrecedenceGroupingFromTheRight) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"a-b-c", 7},    // 10-(4-1)
      {"a-b+c", 5},    // 10-(4+1)
      {"8/4/2", 4},    // 8/(4/2)
      {"a/b*c", 2.5},  // 10/(4*1)
      {"2+3*4", 14},
      {"2*3+4", 10},
      {"a*b-c*2", 38},
      {"(a-b)-c", 5},
      {"(2+3)*(4-1)", 15},
      {"-5", -5},
      {"--5", -5},  // the number -5, whose sign stays
      {"2*-3", -6},
      {"-3-2", -5},
      {"PI", 3.1415926535},
      {"  a + 1  ", 11},
      {"A", 10},  // names ignore case
      {"Left Knee Angles / 2", 21},
      {"(a + b", 14},      // the bracket runs to the end
      {"a + b) * c", 14},  // text after the closing bracket is left over
      {"a (b)", 10},       // an operand without an operator ends the value
      {"1.5", 1.5},
      {".5 + 1", 1.5},
      {"90 deg", 3.14159265358979 / 2},
  };
  for (const auto& one : cases) {
    const VType& value = Value(one.text);
    // The kind is asserted before the number is read; a failure ends the whole test at the first
    // bad text.
    ASSERT_TRUE(value.IsDouble()) << one.text;
    EXPECT_TRUE(value.IsSet()) << one.text;
    EXPECT_NEAR(value.AsDouble(), one.expected, 1e-9) << one.text;
  }
}

TEST_F(ExpressionParseTest, NumberKeepsItsUnitInBaseUnits) {
  // The unit is kept for display while the number is already converted, so arithmetic needs no
  // conversion. This is why 2 + 10 mm is 2.01: the bare 2 counts in the base unit.
  const VType& millimetres = Value("10 mm");
  EXPECT_DOUBLE_EQ(millimetres.AsDouble(), 0.01);
  EXPECT_EQ(millimetres.GetUnit(), Unit("mm"));

  const VType& sum = Value("2 + 10 mm");  // the default unit gives way to the other's
  EXPECT_DOUBLE_EQ(sum.AsDouble(), 2.01);
  EXPECT_EQ(sum.GetUnit(), Unit("mm"));

  EXPECT_EQ(Value("PI").GetUnit(), VUnitManager::GetDefaultUnit());
}

TEST_F(ExpressionParseTest, BadTextsAreRefusedWithTheirMessages) {
  // Most of these messages are the text left where reading stopped, so even the blank in front of
  // ` 2}` belongs to the expected string. In `x + (a` the bracket message wins over the unknown
  // name `x`, although `(a + b` with a known name is read to the end of the text.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"10 xyz", "10 xyz"},   // no such unit
      {"1e3", "1e3"},         // no exponent notation
      {"a b", "a b"},         // one name, not found
      {"Knee-Left", "Knee"},  // a name is cut at '-'
      {"a + * 3", "* 3"},
      {"{1, 2}", " 2}"},  // the remaining text
      {"{1,,3}", ",3}"},
      {"{1, 2, 3", "Could not find a \"}\" to match the bracket of type \"{\"."},
      {"x + (a", "Could not find a \")\" to match the bracket of type \"(\"."},
  };
  for (const auto& one : cases) EXPECT_EQ(ParseError(one.text), one.message) << one.text;
}

// No chain is an answer of its own here and not an error, so callers have to test for null before
// evaluating.
TEST_F(ExpressionParseTest, EmptyTextGivesNoChain) {
  EXPECT_EQ(Parse(""), nullptr);
  EXPECT_EQ(Parse("  \t "), nullptr);
}

TEST_F(ExpressionParseTest, EmptyBracketsAndDanglingOperatorsHaveNoValue) {
  for (const char* text : {"()", "a + )", "(a + )", "-()", "() * 2"}) {
    // These texts do give a chain, unlike a blank one; it is the evaluation that finds nothing.
    ASSERT_NE(Parse(text), nullptr) << text;
    EXPECT_FALSE(ValueAt(0).IsSet()) << text;
    // A frame without a value is evaluated again, so the second call runs the chain once more and
    // must not pick up a half-finished result.
    EXPECT_FALSE(ValueAt(0).IsSet()) << text;
  }
}

// Precedence leaves no trace in the chain: the `*` follows the bracket just as the `-` follows
// `a`. The order of calculation is decided during evaluation.
TEST_F(ExpressionParseTest, ChainHoldsOperandsAndOperatorsInTextOrder) {
  VEntity* first = Parse("a - (b) * 2");
  ASSERT_NE(dynamic_cast<VEntityDataObject*>(first), nullptr);
  ASSERT_EQ(first->GetOperator()->GetSymbol(), '-');
  auto* bracket = dynamic_cast<VEntityBracket*>(first->GetNext());
  ASSERT_NE(bracket, nullptr);
  ASSERT_NE(bracket->GetInner(), nullptr);
  // The inner chain ends with the closing bracket.
  auto* closing = dynamic_cast<VEntityBracket*>(bracket->GetInner()->GetNext());
  ASSERT_NE(closing, nullptr);
  EXPECT_TRUE(closing->IsClosing());
  EXPECT_EQ(bracket->GetOperator()->GetSymbol(), '*');
  EXPECT_TRUE(bracket->GetNext()->IsConstant());

  auto* number = dynamic_cast<VEntityConstant*>(Parse("-5"));
  ASSERT_NE(number, nullptr);
  // The sign is a flag beside the stored 5, which leaves the number itself untouched however often
  // it is evaluated.
  EXPECT_TRUE(number->IsNegated());
  EXPECT_DOUBLE_EQ(number->GetStoredValue()->AsDouble(), 5);
}

TEST_F(ExpressionParseTest, SampleAndFieldGiveTheFrameIndex) {
  for (const char* text : {"SAMPLE", "FIELD"}) {
    Parse(text);
    EXPECT_DOUBLE_EQ(ValueAt(17).AsDouble(), 17) << text;
    EXPECT_DOUBLE_EQ(ValueAt(3).AsDouble(), 3) << text;
  }
  // The sign belongs to the first operand alone, and the product follows: -5 * 2. The last call
  // refreshes the same frame, where a sign applied twice would give +12.
  Parse("-SAMPLE * 2");
  EXPECT_DOUBLE_EQ(ValueAt(5).AsDouble(), -10);
  EXPECT_DOUBLE_EQ(ValueAt(6).AsDouble(), -12);
  EXPECT_DOUBLE_EQ(ValueAt(6, 1).AsDouble(), -12);
}

TEST_F(ExpressionParseTest, NegatedNumberKeepsItsSignOverEvaluations) {
  Parse("-5 + SAMPLE");
  // Refreshing makes each call compute anew, so a sign that toggled would show at the second
  // frame.
  for (int32_t frame = 0; frame < 4; ++frame)
    EXPECT_DOUBLE_EQ(ValueAt(frame, 1).AsDouble(), frame - 5.0);
}

TEST_F(ExpressionParseTest, VectorTakesComponentsAsMetresShownInMillimetres) {
  const VType& value = Value("{1, 2, 3}");
  ExpectVector(value, C3Vector(1, 2, 3));
  EXPECT_EQ(value.GetUnit(), Unit("mm"));

  ExpectVector(Value("{1, 2, 3, 4}"), C3Vector(1, 2, 3));  // the third reads "3,4" as 3
  // A component may be an expression with its own sign and operators: 10, 4 * 2 and -1.
  ExpectVector(Value("{a, b * 2, -c}"), C3Vector(10, 8, -1));
  ExpectVector(Value("{SAMPLE, 0, 0}", 7), C3Vector(7, 0, 0));
}

TEST_F(ExpressionParseTest, VectorComponentWithoutValueIsNotANumber) {
  // A missing component and a blank one differ. The first leaves a set vector with NaN in that
  // place, so a user of the vector has to check its components too; the second takes the value
  // from the whole vector.
  AddMissing("gap");
  const VType& value = Value("{1, gap, 3}");
  EXPECT_TRUE(value.IsSet());
  EXPECT_TRUE(std::isnan(value.AsVVector().y));

  // A blank component leaves the vector without a value.
  EXPECT_FALSE(Value("{1, 2,  }").IsSet());
}

TEST_F(ExpressionParseTest, NegatedVectorFlipsOncePerEvaluation) {
  // Frames 0 and 1 and then a refresh of frame 1 cover both ways to a new evaluation. If the sign
  // were applied to the kept vector, every second result would be positive.
  Parse("-{1, 2, 3}");
  ExpectVector(ValueAt(0), C3Vector(-1, -2, -3));
  ExpectVector(ValueAt(1), C3Vector(-1, -2, -3));
  ExpectVector(ValueAt(1, 1), C3Vector(-1, -2, -3));
}

TEST_F(ExpressionParseTest, EvaluatesFrameByFrame) {
  AddData("s", [](int32_t f) { return std::make_unique<VDouble>(f * 0.5); });
  AddData("p", [](int32_t f) {
    return std::make_unique<VVector>(C3Vector(1.0 * f, 2.0 * f, 0.0), Unit("mm"));
  });
  // The vector has to stand before the number in `p * s`, since a number times a vector has no
  // value. At frame 4 this gives (8,16,0) + (-4,-8,1) = (4,8,1).
  Parse("p * s + {0, 0, 1} - p");
  for (int32_t f = 0; f < 5; ++f) {
    // (f, 2f, 0) * f/2 + (0, 0, 1) - (f, 2f, 0), the minus grouping from the right:
    // p*s + ((0,0,1) - p).
    const double h = f * 0.5;
    ExpectVector(ValueAt(f), C3Vector(f * h - f, 2 * f * h - 2 * f, 1.0));
    EXPECT_EQ(ValueAt(f).GetUnit(), Unit("mm")) << f;
  }
}

TEST_F(ExpressionParseTest, SameFrameIsEvaluatedOnceWhileItHoldsAValue) {
  // The series counts how often it is read, which tells a cached answer from a new evaluation with
  // the same number.
  FrameData* series = AddData("s", [](int32_t f) { return std::make_unique<VDouble>(f); });
  Parse("s + 1");
  EXPECT_DOUBLE_EQ(ValueAt(4).AsDouble(), 5);
  EXPECT_DOUBLE_EQ(ValueAt(4).AsDouble(), 5);
  // Two calls for frame 4 cost one read. The two refreshes below add one each, and frame 5
  // another.
  EXPECT_EQ(series->reads(), 1);
  EXPECT_EQ(chain_->GetCachedFrame(), 4);

  ValueAt(4, 1);  // refresh: evaluated every time
  ValueAt(4, 1);
  EXPECT_EQ(series->reads(), 3);

  ValueAt(5);
  EXPECT_EQ(series->reads(), 4);
}

// Having no value is not remembered: the cached frame stays at -1, so each call reads the series
// again, and data that arrives later is found without a reset.
TEST_F(ExpressionParseTest, FrameWithoutValueIsEvaluatedAgain) {
  FrameData* gaps = AddMissing("gap");
  Parse("gap + 1");
  EXPECT_FALSE(ValueAt(2).IsSet());
  EXPECT_FALSE(ValueAt(2).IsSet());
  EXPECT_EQ(gaps->reads(), 2);
  EXPECT_EQ(chain_->GetCachedFrame(), -1);
}

TEST_F(ExpressionParseTest, ResetCacheReadsChangedDataAgainInsideBrackets) {
  double level = 1;
  // The series reads `level` by reference, so its data change below without the chain being told.
  AddData("s", [&level](int32_t) { return std::make_unique<VDouble>(level); });
  VEntityChain chain(TakeChain("(s * 2) + {s, 0, 0} * {1, 0, 0}"));
  EXPECT_DOUBLE_EQ(chain.GetValue(0, 0).AsDouble(), 3);
  EXPECT_EQ(chain.GetCachedFrame(), 0);
  EXPECT_NE(chain.GetCachedValue(), nullptr);

  level = 5;
  // The reset has to reach the chains inside the bracket and the vector as well. From 2 + 1 = 3
  // the result goes to 10 + 5 = 15; an inner cache left standing would keep part of the old sum.
  chain.ResetCache();
  EXPECT_EQ(chain.GetCachedFrame(), -1);
  EXPECT_EQ(chain.GetCachedValue(), nullptr);
  EXPECT_DOUBLE_EQ(chain.GetValue(0, 0).AsDouble(), 15);
}

TEST_F(ExpressionParseTest, NegatedBracketKeepsItsSignWhenEvaluatedAgainAtTheSameFrame) {
  // Number times vector has no value, so the same frame is evaluated again while the bracket's
  // inner chain answers from its cache.
  VEntity* first = Parse("-(a) * {1, 0, 0}");
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(ValueAt(0).IsSet());
    EXPECT_DOUBLE_EQ(first->GetStoredValue()->AsDouble(), -10) << i;
  }
  auto* bracket = static_cast<VEntityBracket*>(first);
  // The inner result stays at 10 while the bracket stores -10. The sign must go onto a copy, or
  // each round would flip what the inner chain hands out next.
  EXPECT_DOUBLE_EQ(bracket->GetInner()->GetResult()->AsDouble(), 10);
}

TEST_F(ExpressionParseTest, DataObjectValueIsCopiedPerFrame) {
  // The return type is spelled out because the branches return pointers of different types. The
  // first value read fixes the kind; another kind or a null then gives no value for that frame,
  // and frame 3 shows that the object recovers afterwards.
  AddData("mixed", [](int32_t f) -> std::unique_ptr<VType> {
    if (f == 1) return std::make_unique<VVector>(C3Vector(1, 2, 3));
    if (f == 2) return nullptr;
    return std::make_unique<VDouble>(f + 0.5);
  });
  Parse("mixed");
  EXPECT_DOUBLE_EQ(ValueAt(0).AsDouble(), 0.5);
  EXPECT_FALSE(ValueAt(1).IsSet());  // another kind than the first value's
  EXPECT_FALSE(ValueAt(2).IsSet());
  EXPECT_DOUBLE_EQ(ValueAt(3).AsDouble(), 3.5);
}

TEST_F(ExpressionParseTest, DataNodeIsTheFirstObjectReadAndSeriesCountWhenAskedFor) {
  // The series gets no frames: the questions below are answered from the chain alone, without
  // evaluating it.
  VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
  series->SetName("t");
  trajectories_->AddData(series.get());
  VData* a = trajectories_->FindData("a", false, false);
  VData* b = trajectories_->FindData("b", false, false);

  // Asking for series passes over the plain numbers, so `a + t` answers `t`, and `{1, b, t} + a`
  // finds it inside the vector. `(b) + a` shows the limit: the search does not go on behind a
  // bracket that yields nothing.
  const struct {
    const char* text;
    VData* any;
    VData* series_only;
  } cases[] = {
      {"2 + a", a, nullptr},  // a number answers the next operand's answer
      {"a + t", a, series.get()},
      {"(b) + a", b, nullptr},  // a bracket answers its inner chain alone
      {"(t) + a", series.get(), series.get()},
      {"{1, b, t} + a", b, series.get()},
      {"{1, 2, 3} + a", nullptr, nullptr},
      {"PI", nullptr, nullptr},
  };
  for (const auto& one : cases) {
    VEntityChain chain(TakeChain(one.text));
    EXPECT_EQ(chain.GetDataNode(false), one.any) << one.text;
    EXPECT_EQ(chain.GetDataNode(true), one.series_only) << one.text;
  }

  VEntityChain chain(TakeChain("a + (b * {c, a, 1})"));
  std::vector<VData*> read;
  chain.CollectDataNodes(read);
  VData* c = trajectories_->FindData("c", false, false);
  // The list follows the text into brackets and vectors, leaves constants out, and keeps
  // duplicates, so `a` appears twice.
  EXPECT_EQ(read, (std::vector<VData*>{a, b, c, a}));
}

TEST_F(ExpressionParseTest, ExpressionServicesParseThroughTheLanguage) {
  VExpressionServices& services = VExpressionServices::Get();
  std::unique_ptr<VExpressionChain> chain = services.ParseExpression("a * 2 + 1", *subject_);
  // Freed before the chain is used: the parsed chain must not depend on the prototypes.
  services.FreePrototypes();
  ASSERT_NE(chain, nullptr);
  EXPECT_DOUBLE_EQ(chain->GetValue(0, 0).AsDouble(), 21);

  EXPECT_EQ(services.ParseExpression("", *subject_), nullptr);
  // The message is the unknown name alone, without the part already read. The prototypes are freed
  // after this failure too, before the next text is parsed.
  try {
    services.ParseExpression("a + nothing", *subject_);
    ADD_FAILURE() << "no error";
  } catch (const VExpressionError& error) {
    EXPECT_STREQ(error.what(), "nothing");
  }
  services.FreePrototypes();

  // A chain without any value object answers the no-value.
  chain = services.ParseExpression("()", *subject_);
  services.FreePrototypes();
  ASSERT_NE(chain, nullptr);
  EXPECT_FALSE(chain->GetValue(0, 0).IsSet());
}

TEST_F(ExpressionParseTest, FindTopLevelSkipsTheFirstGroupOfEachBracketKind) {
  // Positions count from 0. `{1,{2},3}, b` ends its group at index 5, so the comma at 6 is found
  // although one brace is still open. A comma that lies inside the skipped group alone gives -1.
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"a, b", 1},
      {"{1,2,3}, b", 7},
      {"[a, b, c, xyz], d", 14},
      {"<a, b>, c", 6},
      {"(a, b), c", 6},
      {"{1,2,3}, {4,5,6}", 7},
      {"{1,{2},3}, b", 6},  // braces do not nest: the
                            // group ends at the first '}'
      {"abc", -1},
      {"{a, b}", -1},
  };
  for (const auto& one : cases)
    EXPECT_EQ(VEntity::FindTopLevel(one.text, ','), one.expected) << one.text;
}

TEST_F(ExpressionParseTest, TextNestedTooDeeplyIsRefusedWithWhatIsLeft) {
  // A chain of as many operands as may nest is read.
  std::string chain = "1";
  // Starting at 1 gives exactly `kMaxNesting` operands, because grouping from the right makes each
  // further operand one level deeper. One more is refused, and the message is that operand.
  for (int i = 1; i < VEntity::kMaxNesting; ++i) chain += " + 1";
  EXPECT_DOUBLE_EQ(Value(chain).AsDouble(), VEntity::kMaxNesting);
  EXPECT_EQ(ParseError(chain + " + 2"), "2");

  // One bracket fewer than the limit leaves a level for the number itself. With another bracket in
  // front, the number is what remains unread.
  const std::string deep(VEntity::kMaxNesting - 1, '(');
  EXPECT_DOUBLE_EQ(Value(deep + "-7").AsDouble(), -7);
  EXPECT_EQ(ParseError("(" + deep + "-7"), "-7");
  // Reading stops by count, well before the end of the text: `kMaxNesting` brackets are consumed
  // and the rest comes back in the message.
  const std::string deeper(5000, '(');
  EXPECT_EQ(ParseError(deeper + "1"), std::string(5000 - VEntity::kMaxNesting, '(') + "1");
}

}  // namespace

}  // namespace expression_parse_test
