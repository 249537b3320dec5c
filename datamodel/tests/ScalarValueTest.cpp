/*
 * Checks how numbers, integers, strings and ranges become text, are parsed back, and combine.
 * Values are held in base units, so the unit given to a constructor affects display and
 * compatibility but not the stored number: 0.004 in mm shows as 4.00 mm. Most expectations go
 * through Describe, whose text is the value, the unit symbol ("?" for none) and the status, 3 for
 * a set value and 0 for an unset one. Formatting through AsVString also depends on the shared
 * precision preference, which the tests expect to be 2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VValuePreferences.h"
#include "datamodel/VVector.h"
#include "datamodel/tests/ValueTestSupport.h"

namespace {

using valuetest::Describe;

class ScalarValueTest : public valuetest::ValueTest {
 protected:
  // A default VDouble is unset, and giving it a unit does not mark it as set. That makes it both a
  // target for Parse and an input that conversions must refuse.
  static VDouble UnsetDouble(VUnit* unit) {
    VDouble value;
    value.SetUnit(unit);
    return value;
  }
};

// The precision is a starting point that shifts with magnitude. At 2, numbers above 100 lose their
// decimals, those above 10 keep one, those below 0.1 get three and those below 0.01 get four.
// Exactly 100 and 10 still belong to the band with more decimals, hence "100.0" and "10.00". At
// precision 0 a single digit is padded to two characters, as in " 5".
TEST_F(ScalarValueTest, DoubleText_ShowsAdaptiveDecimals) {
  ASSERT_EQ(GetFloatingPointPrecision(), 2);
  const struct {
    double x;
    int precision;
    const char* text;
  } cases[] = {
      {0.0, 2, "0.0"},      {123.456, 2, "123"}, {-150.0, 2, "-150"}, {12.345, 2, "12.3"},
      {-10.5, 2, "-10.5"},  {1.2345, 2, "1.23"}, {0.05, 2, "0.050"},  {-0.05, 2, "-0.050"},
      {0.005, 2, "0.0050"}, {100.0, 2, "100.0"}, {10.0, 2, "10.00"},  {0.1, 2, "0.10"},
      {0.01, 2, "0.010"},   {150.0, 0, "150"},   {5.0, 0, " 5"},      {0.001, 9, "0.001000000"},
      {2.0, 3, "2.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VDouble::FormatAdaptive(c.x, c.precision), c.text) << c.x << " at " << c.precision;
  }
  EXPECT_EQ(VDouble::FormatAdaptive(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
}

TEST_F(ScalarValueTest, DoubleText_ShowsTheValueInItsUnit) {
  const struct {
    VDouble value;
    bool symbol;
    const char* text;
  } cases[] = {
      {VDouble(0.004, U("mm")), true, "4.00 mm"},
      {VDouble(0.004, U("mm")), false, "4.00"},
      {VDouble(0.004, U("m")), true, "0.0040 m"},
      {VDouble(123.456), true, "123"},
      {VDouble(0.0), true, "0.0"},
      {VDouble(0.05), true, "0.050"},
      {VDouble(), true, "?"},
      {UnsetDouble(U("mm")), true, "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsVString(c.symbol).GetText(), c.text) << Describe(c.value);
  }
  // The preference is shared through the singleton, so it has to return to 2 below, or later
  // formatting would use the changed precision.
  VPreferences::Instance().floating_point_precision = 0;
  EXPECT_EQ(VDouble(150.0).AsVString(true).GetText(), "150");
  // Even at precision 0 a small value keeps a decimal: 0.0625 shows as 0.1 instead of vanishing to
  // 0.
  EXPECT_EQ(VDouble(0.0625, U("m")).AsVString(true).GetText(), "0.1 m");
  VPreferences::Instance().floating_point_precision = 9;
  EXPECT_EQ(VDouble(0.001).AsVString(true).GetText(), "0.001000000");
  VPreferences::Instance().floating_point_precision = 2;

  EXPECT_EQ(VInteger().AsVString(false).GetText(), "0") << "an unset integer shows its number";
  EXPECT_EQ(VInteger(-12, U("s")).AsVString(true).GetText(), "-12 s");
  EXPECT_EQ(VInteger(4).AsVString(true).GetText(), "4") << "no unit, no symbol";
}

TEST_F(ScalarValueTest, Parse_ReadsOneValueOffTheFrontOfTheText) {
  VString source("12.5 7");
  // The target's unit decides how the text is read: 12.5 is taken as millimetres and stored as
  // 0.0125. The token and its blank are removed from the source, leaving "7" for the next Parse.
  VDouble length = UnsetDouble(U("mm"));
  length.Parse(source);
  EXPECT_DOUBLE_EQ(length.GetValue(), 0.0125);
  EXPECT_EQ(length.GetUnit(), U("mm"));
  EXPECT_TRUE(length.IsSet());
  EXPECT_EQ(source.GetText(), "7");

  VInteger count(0, U("mm"));
  count.Parse(source);
  EXPECT_EQ(Describe(count), "7 mm 3") << "an integer is read unconverted";
  EXPECT_TRUE(source.IsEmpty());

  VString words("Left Knee  Angle");
  VString word;
  word.Parse(words);
  EXPECT_EQ(Describe(word), "'Left' ? 3");
  EXPECT_EQ(words.GetText(), "Knee  Angle");
  word.Parse(words);
  word.Parse(words);
  EXPECT_EQ(Describe(word), "'Angle' ? 3");
  EXPECT_TRUE(words.IsEmpty());
  // Source and target are the same object here; the parsed word must win over the shortened
  // remainder "second".
  VString itself("first second");
  itself.Parse(itself);
  EXPECT_EQ(itself.GetText(), "first");
}

// A number is cut off as a run of number characters and then converted. In "-2.5-3" the whole run
// is consumed although conversion stops at the second minus. Only a capital E belongs to a run, so
// "1.5e3" leaves "e3". A leading blank makes the run empty: the result is 0 and just the blank
// goes.
TEST_F(ScalarValueTest, Tokens_TakeTheLongestNumberRun) {
  const struct {
    const char* text;
    double number;
    const char* rest;
  } doubles[] = {
      {"1.5E3 x", 1500.0, "x"}, {"1.5e3", 1.5, "e3"}, {" 4", 0.0, "4"},    {"abc", 0.0, "abc"},
      {"-2.5-3", -2.5, ""},     {"", 0.0, ""},        {"7   8", 7.0, "8"}, {"+.5", 0.5, ""},
  };
  for (const auto& c : doubles) {
    VString text(c.text);
    EXPECT_EQ(text.ExtractDouble(), c.number) << c.text;
    EXPECT_EQ(text.GetText(), c.rest) << c.text;
  }
  // For integers the decimal point ends the run, and a number beyond 32 bits is clamped to the
  // limit instead of wrapping.
  VString integers("12.7 x");
  EXPECT_EQ(integers.ExtractInt(), 12);
  EXPECT_EQ(integers.GetText(), ".7 x");
  VString huge("-99999999999");
  EXPECT_EQ(huge.ExtractInt(), INT32_MIN);
}

// A comment runs from the first start marker to the next end marker, so a second start inside it
// does not nest. Blanks on both sides of a removed comment stay, giving "1  2", while trailing
// blanks are trimmed even when nothing was removed.
TEST_F(ScalarValueTest, RemoveDelimited_DropsEveryComment) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"1 {* one *} 2 {* two *}", "1  2"},
      {"{* all *}", ""},
      {"a *} b {* c *} d", "a *} b  d"},  // an end marker before any start stays
      {"a {* unclosed", "a {* unclosed"},
      {"a {* x {* y *} b", "a  b"},
      {"plain   ", "plain"},
  };
  for (const auto& c : cases) {
    VString text(c.text);
    text.RemoveDelimited("{*", "*}");
    EXPECT_EQ(text.GetText(), c.result) << c.text;
  }
}

// Each single blank separates two components, so a double or leading blank yields an empty one
// that counts as 0: "1  2" becomes 1,0,2. Unreadable or absent components are 0 too, and surplus
// numbers are ignored.
TEST_F(ScalarValueTest, StringNumbers_FillVectorsAndMatrices) {
  const struct {
    const char* text;
    const char* vector;
  } cases[] = {
      {"1  2", "1,0,2 ? 3"}, {"1 2 3 4", "1,2,3 ? 3"}, {"", "0,0,0 ? 3"},
      {" 5 6", "0,5,6 ? 3"}, {"7 ", "7,0,0 ? 3"},      {"x 2.5", "0,2.5,0 ? 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(VString(c.text).AsVVector()), c.vector) << c.text;
  }
  // The matrix takes the first twelve numbers, three to a row, and drops 13 and 14. The string's
  // unit neither scales them nor passes to the matrix.
  VString numbers("1 2 3 4 5 6 7 8 9 10 11 12 13 14");
  numbers.SetUnit(U("mm"));
  EXPECT_EQ(Describe(numbers.AsVMatrix()), "1,2,3;4,5,6;7,8,9;10,11,12 ? 3");
  EXPECT_EQ(Describe(VString("1 0 0").AsVMatrix()), "1,0,0;0,0,0;0,0,0;0,0,0 ? 3");
}

TEST_F(ScalarValueTest, Arithmetic_CombinesValuesOfOneQuantity) {
  VDouble length(1.0, U("m"));
  length += VDouble(0.5, U("mm"));
  EXPECT_EQ(Describe(length), "1.5 m 3") << "values are added in base units";
  length -= VDouble(0.25, U("m"));
  EXPECT_EQ(length.GetValue(), 1.25);
  length += VDouble(3.0, U("s"));
  EXPECT_EQ(length.GetValue(), 1.25) << "another quantity leaves the value as it was";
  EXPECT_EQ(Describe(length + 1.0), "2.25 m 3");
  // An unset operand counts as 0, and the result is set: 0 - 1 gives -1 s.
  EXPECT_EQ(Describe(UnsetDouble(U("s")) - 1.0), "-1 s 3");

  // Products and quotients derive a new unit: 10 N times 2 m is 20 J, and 20 J over 4 s is 5 W.
  VDouble force(10.0, U("N"));
  force *= VDouble(2.0, U("m"));
  EXPECT_EQ(Describe(force), "20 J 3");
  force /= VDouble(4.0, U("s"));
  EXPECT_EQ(Describe(force), "5 W 3");
  VDouble ratio(1.0);
  ratio /= VDouble(0.0);
  EXPECT_TRUE(std::isinf(ratio.GetValue()));
  EXPECT_TRUE(VDouble(1.0) != VDouble(2.0));
  // Values of different quantities do not compare as unequal, so a false result from != does not
  // prove that two values match.
  EXPECT_FALSE(VDouble(1.0, U("m")) != VDouble(1.0, U("s")));

  VType& result = ratio;
  // The first argument's unit wins; the second's is used only when the first has none.
  EXPECT_EQ(result.SetUnitFrom(VDouble(1.0), VDouble(1.0, U("kg"))), U("kg"));
  EXPECT_EQ(result.SetUnitFrom(VDouble(1.0, U("s")), VDouble(1.0, U("kg"))), U("s"));
}

// Percentages are positions within the range: 50 % of 2..4 s is 2 + 0.5 * 2 = 3 s, and back. A
// value of another quantity or an unset one is refused, and the refused 3 m is left unchanged.
TEST_F(ScalarValueTest, Normalise_MapsOntoPercentAndBack) {
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  const VRange cycle(2.0, 4.0, U("s"));
  VDouble time(50.0, percent);
  ASSERT_TRUE(time.DenormaliseFrom(cycle));
  EXPECT_EQ(Describe(time), "3 s 3");
  ASSERT_TRUE(time.NormaliseTo(cycle));
  EXPECT_EQ(Describe(time), "50 % 3");

  VDouble other(3.0, U("m"));
  EXPECT_FALSE(other.NormaliseTo(cycle));
  EXPECT_FALSE(other.DenormaliseFrom(cycle));
  EXPECT_EQ(Describe(other), "3 m 3");
  VDouble unset = UnsetDouble(U("s"));
  EXPECT_FALSE(unset.NormaliseTo(cycle));

  VRange stance(2.5, 3.0, U("s"));
  // (2.5 - 2) / 2 gives 25 % and (3 - 2) / 2 gives 50 %.
  ASSERT_TRUE(stance.NormaliseTo(cycle));
  EXPECT_EQ(Describe(stance), "25..50 % 3");
  VRange target(0.0, 10.0, U("s"));
  target.SetStatus(VType::kStatusUnset);
  ASSERT_TRUE(stance.DenormaliseFrom(target));
  EXPECT_EQ(Describe(stance), "2.5..5 s 0") << "unit and status come from the range";
  VRange self(2.0, 4.0, U("s"));
  ASSERT_TRUE(self.NormaliseTo(self));
  EXPECT_EQ(Describe(self), "0..100 % 3");
}

TEST_F(ScalarValueTest, Ranges_UniteAndIntersect) {
  struct Case {
    VRange range;
    VRange other;
    const char* united;
    const char* intersected;
  };
  VRange unset_range(7.0, 8.0, U("s"));
  unset_range.SetStatus(VType::kStatusUnset);
  // A zero-length range adds nothing to a union, so 5..5 with 1..3 gives 1..3, not 1..5. An empty
  // intersection is 0..0 and unset. Ranges of different quantities leave the first as it was, but
  // a range without a unit combines with any; Unite then adopts the other's unit and Intersect
  // does not. An unset first range takes over the other, while an unset second one empties the
  // intersection.
  const Case cases[] = {
      {VRange(5.0, 5.0), VRange(1.0, 3.0), "1..3 ? 3", "0..0 ? 0"},
      {VRange(1.0, 3.0), VRange(4.0, 6.0), "1..6 ? 3", "0..0 ? 0"},
      {VRange(1.0, 3.0), VRange(2.0, 6.0), "1..6 ? 3", "2..3 ? 3"},
      {VRange(1.0, 3.0, U("m")), VRange(0.0, 6.0, U("s")), "1..3 m 3", "1..3 m 3"},
      {VRange(1.0, 3.0, U("m")), VRange(0.0, 6.0), "0..6 m 3", "1..3 m 3"},
      {VRange(1.0, 3.0), VRange(0.0, 6.0, U("s")), "0..6 s 3", "1..3 ? 3"},
      {unset_range, VRange(1.0, 2.0), "1..2 ? 3", "1..2 ? 3"},
      {VRange(1.0, 2.0), unset_range, "1..2 ? 3", "0..0 ? 0"},
  };
  for (const Case& c : cases) {
    // Unite and Intersect change the range in place, so each starts from a fresh copy.
    VRange united = c.range;
    united.Unite(c.other);
    EXPECT_EQ(Describe(united), c.united) << Describe(c.range) << " with " << Describe(c.other);
    VRange intersected = c.range;
    intersected.Intersect(c.other);
    EXPECT_EQ(Describe(intersected), c.intersected)
        << Describe(c.range) << " and " << Describe(c.other);
  }
}

TEST_F(ScalarValueTest, Ranges_ContainValuesOfTheirQuantity) {
  const VRange range(1.0, 2.0, U("s"));
  // Limits are inclusive and compared in base units: the stored 1.0 equals the lower limit
  // although its unit is ms.
  EXPECT_TRUE(range.Contains(VDouble(1.0, U("ms"))));
  EXPECT_TRUE(range.Contains(VDouble(2.0, U("s"))));
  EXPECT_FALSE(range.Contains(VDouble(2.5, U("s"))));
  EXPECT_FALSE(range.Contains(VDouble(1.5, U("m"))));
  EXPECT_FALSE(range.Contains(UnsetDouble(U("s"))));
  EXPECT_TRUE(range.ContainsRange(VRange(1.0, 2.0, U("s"))));
  EXPECT_FALSE(range.ContainsRange(VRange(0.5, 1.5, U("s"))));
  EXPECT_FALSE(VRange().ContainsRange(VRange()));
  // The constructor sorts its limits, so 2,1 equals 1,2; Parse keeps them in the order typed.
  // Equality also compares the unit itself, so ms and s differ even with the same stored limits.
  EXPECT_TRUE(range == VRange(2.0, 1.0, U("s")));
  EXPECT_TRUE(range != VRange(1.0, 2.0, U("ms")));
  EXPECT_EQ(Describe(VRange(3.0, -1.0)), "-1..3 ? 3");
}

// The limits are chosen to survive rounding to the displayed decimals; 0.0125 in mm shows as 12.5,
// for example. Negative limits check that the separating dash is not mistaken for a sign.
TEST_F(ScalarValueTest, RangeText_ParsesBackIntoTheSameRange) {
  const VRange ranges[] = {VRange(1.0, 2.0), VRange(-2.0, -1.0), VRange(-0.5, 0.25, U("s")),
                           VRange(0.0125, 0.5, U("mm")), VRange(0.0, 0.0)};
  for (const VRange& range : ranges) {
    VString text = range.AsVString(true);
    // The receiving range gets the unit before parsing, so that displayed numbers can return to
    // the same base values.
    VRange read(range.GetUnit() == None() ? VRange() : VRange(0.0, 0.0, range.GetUnit()));
    read.Parse(text);
    EXPECT_TRUE(read == range) << range.AsVString(true).GetText() << " read as " << Describe(read);
    EXPECT_TRUE(read.IsSet());
    EXPECT_TRUE(text.IsEmpty());
  }
  EXPECT_EQ(VRange(1.0, 2.0).AsVString(true).GetText(), "1.00 - 2.00");
  // Two numbers typed by a user: a minus sign that starts a number is the number's.
  VString typed("3 -2");
  VRange read;
  read.Parse(typed);
  EXPECT_EQ(Describe(read), "3..-2 ? 3") << "parsed limits are not reordered";
}

}  // namespace
