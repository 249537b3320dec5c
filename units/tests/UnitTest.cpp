/*
 * Exercises the units through the shared manager: each test looks units up by symbol, then
 * converts, combines, formats or copies them and compares the outcome. Many checks compare
 * pointers and not symbols, because within a test the manager gives the same object for the same
 * symbol. Products and quotients may resolve to one of those standard units or to a generic unit.
 * The manager is released after each test, so no unit pointer may be carried from one test to
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/testkit/Fixture.h"
#include "units/VUnitAtomic.h"
#include "units/VUnitCompound.h"
#include "units/VUnitManager.h"

namespace {

class UnitTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    // The manager is shared by the whole process, and one test expects exactly one kept generic
    // unit, so units made by earlier tests must not linger.
    VUnitManager::Release();
    Fixture::TearDown();
  }
  // A failed lookup shows as the default unit, not as null. The ASSERT macros need a void
  // function, so a miss is recorded with its symbol and the test runs on with whatever was found.
  VUnit* U(const char* symbol) {
    VUnit* unit = VUnitManager::Instance().FindUnit(symbol);
    EXPECT_NE(unit, VUnitManager::GetDefaultUnit()) << symbol;
    return unit;
  }
};

TEST_F(UnitTest, Conversion_ShowsBaseValuesInTheUnit) {
  EXPECT_DOUBLE_EQ(U("m")->FromBase(1.2345), 1.2345);
  EXPECT_DOUBLE_EQ(U("mm")->FromBase(1.2345), 1234.5);
  EXPECT_DOUBLE_EQ(U("mm")->ToBase(1234.5), 1.2345);
  // The stored factor, a little below 180 / pi.
  EXPECT_DOUBLE_EQ(U("deg")->FromBase(std::numbers::pi), 179.99999999998815);
  EXPECT_EQ(U("mm")->FromBase(1, 2, 3), C3Vector(1000.0, 2000.0, 3000.0));
  EXPECT_EQ(U("mm")->ToBase(1000, 2000, 3000), C3Vector(1.0, 2.0, 3.0));

  // The first three rows are the rotation and the fourth is the translation. In cm every entry is
  // multiplied by 100, so 1 becomes 100 and 0.3 becomes 30; the shown matrix is no longer a pure
  // rotation until MatrixToBase divides it back.
  const C3Matrix transform(C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1),
                           C3Vector(0.1, 0.2, 0.3));
  const C3Matrix shown = U("cm")->MatrixFromBase(transform);
  EXPECT_DOUBLE_EQ(shown[0].x, 100.0) << "rotation rows are converted like the translation";
  EXPECT_DOUBLE_EQ(shown[3].z, 30.0);
  const C3Matrix back = U("cm")->MatrixToBase(shown);
  EXPECT_DOUBLE_EQ(back[3].y, 0.2);
}

TEST_F(UnitTest, FromBaseRounded_SnapsWithinATenThousandth) {
  // A value snaps to the nearest whole number when it is close enough: 2.99995 is 0.00005 away and
  // becomes 3, while 3.0002 is 0.0002 away and stays. A tiny value is not snapped to zero, so
  // -0.00005 survives. The last row checks that a whole number beyond the 32-bit range comes
  // through unchanged.
  const struct {
    double shown;
    double expected;
  } cases[] = {{2.99995, 3},         {3.00005, 3},   {3.0002, 3.0002},
               {-0.00005, -0.00005}, {-2.99995, -3}, {1e12 + 0.5, 1e12 + 0.5},
               {5e15, 5e15}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(U("m")->FromBaseRounded(c.shown), c.expected) << c.shown;
  }
  // Snapping follows the conversion: 0.00299999999 m is 2.99999999 mm, which becomes 3.
  EXPECT_DOUBLE_EQ(U("mm")->FromBaseRounded(0.00299999999), 3.0);
  // NaN is unequal even to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(U("m")->FromBaseRounded(std::nan(""))));
}

TEST_F(UnitTest, Arithmetic_ResolvesToReferenceUnits) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;
  };
  // The result depends on the quantities and not on the scale of the operands: mm over ms gives
  // m/s, and deg over s gives rad/s. When everything cancels, as in s over s, the symbol is that
  // of the default unit.
  const Case cases[] = {
      {"N", '*', "m", "J"},     {"m/s", '/', "s", "m/s²"},  {"m/s", '*', "s", "m"},
      {"J", '/', "s", "W"},     {"N", '*', "m/s", "W"},     {"kg", '*', "m/s²", "N"},
      {"mm", '/', "ms", "m/s"}, {"deg", '/', "s", "rad/s"}, {"rad/s", '/', "s", "rad/s²"},
      {"s", '/', "s", "?"},     {"N", '/', "kg", "m/s²"},   {"W", '/', "N", "m/s"},
  };
  for (const Case& c : cases) {
    VUnit* result = c.op == '*' ? U(c.a)->Multiply(*U(c.b)) : U(c.a)->Divide(*U(c.b));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetSymbol(), c.result) << c.a << c.op << c.b;
  }
}

TEST_F(UnitTest, Arithmetic_UnmatchedQuantitiesGiveOneKeptGenericUnit) {
  // This product has to come first: the kept unit then holds mm twice, which is why dividing it by
  // m at the end leaves mm and not m.
  VUnit* area = U("mm")->Multiply(*U("mm"));
  auto* generic = dynamic_cast<VUnitCompoundGeneric*>(area);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->GetSymbol(), "");
  EXPECT_EQ(generic->GetName(), "");
  EXPECT_EQ(generic->GetQuantityName(), "");
  // The default unit and steps/min report 8 as well, so this code alone does not identify a
  // quantity.
  EXPECT_EQ(generic->GetQuantityCode(), 8);
  EXPECT_EQ(U("m")->Multiply(*U("m")), area) << "the same quantities give the same kept unit";
  EXPECT_EQ(VUnitManager::Instance().GetGenericUnits().size(), 1u);
  // An area over a length is the length left in the numerator.
  EXPECT_EQ(area->Divide(*U("m")), U("mm"));
}

TEST_F(UnitTest, Arithmetic_WithTheDefaultUnitCopiesTheFirstUnit) {
  VUnit* none = VUnitManager::GetDefaultUnit();
  VUnit* first = U("N")->Multiply(*none);
  VUnit* second = U("N")->Multiply(*none);
  auto* generic = dynamic_cast<VUnitCompound*>(first);
  ASSERT_NE(generic, nullptr);
  // Unlike the area above, these products are not shared, although both operands are the same.
  EXPECT_NE(first, second) << "each product with the default unit is a new generic unit";
  EXPECT_NE(first, U("N"));
  EXPECT_TRUE(VUnitCompound::SameQuantities(generic->GetNumerator(),
                                            static_cast<VUnitCompound*>(U("N"))->GetNumerator()));
  EXPECT_EQ(generic->GetSymbol(), "");
}

TEST_F(UnitTest, SameQuantities_IgnoresOrderButCountsRepeats) {
  VUnit* m = U("m");
  VUnit* kg = U("kg");
  VUnit* mm = U("mm");
  // Both lists hold two lengths and one mass; m and mm count as the same quantity.
  EXPECT_TRUE(VUnitCompound::SameQuantities({m, kg, m}, {kg, mm, m}));
  // Both lists have three entries and the same two kinds, so only counting the repeats tells them
  // apart.
  EXPECT_FALSE(VUnitCompound::SameQuantities({m, kg, kg}, {kg, m, m}));
  EXPECT_FALSE(VUnitCompound::SameQuantities({m}, {m, m}));
  EXPECT_TRUE(VUnitCompound::SameQuantities({}, {}));
}

TEST_F(UnitTest, Quantities_PerKind) {
  struct Case {
    const char* symbol;
    int32_t code;
    const char* quantity;
    bool time;
  };
  const Case cases[] = {
      {"#", 10, "Scalar", false},
      {"mm", 18, "Length", false},
      {"MA", 56, "Moment Arm", false},
      {"%", 25, "Normalized", true},
      {"ms", 19, "Time", true},
      {"d", 20, "Long time", true},
      {"lb", 21, "Mass", false},
      {"C", 22, "Charge", false},
      {"deg", 3, "Angle", false},
      {"kN", 4, "Force", false},
      {"mW/kg", 6, "Power", false},
      {"mph", 23, "Speed", false},
      {"m/s²", 35, "Acceleration", false},
      {"deg/s", 37, "Angular Velocity", false},
      {"rad/s²", 38, "Angular Acceleration", false},
      {"Nmm", 2, "Moment", false},
      {"J", 24, "Work", false},
      {"uV", 26, "Electrical Potential", false},
      {"steps/min", 8, "Inverse Time", false},
  };
  for (const Case& c : cases) {
    VUnit* unit = U(c.symbol);
    EXPECT_EQ(unit->GetQuantityCode(), c.code) << c.symbol;
    EXPECT_EQ(unit->GetQuantityName(), c.quantity) << c.symbol;
    EXPECT_TRUE(unit->IsQuantity(c.quantity)) << c.symbol;
    EXPECT_EQ(unit->IsTime(), c.time) << c.symbol;
  }
  // Quantity names are compared with their letter case, unlike the unit names in Matches.
  EXPECT_FALSE(U("mm")->IsQuantity("length"));
  VUnit* none = VUnitManager::GetDefaultUnit();
  EXPECT_EQ(none->GetSymbol(), "?");
  EXPECT_EQ(none->GetName(), "?");
  EXPECT_EQ(none->GetQuantityCode(), 8);
  EXPECT_EQ(none->GetQuantityName(), "");
}

TEST_F(UnitTest, Matches_NameIgnoringCaseSymbolExactly) {
  VUnit* mm = U("mm");
  EXPECT_TRUE(mm->Matches("MILLIMETRES"));
  EXPECT_TRUE(mm->Matches("mm"));
  EXPECT_FALSE(mm->Matches("MM"));
  EXPECT_FALSE(mm->Matches("millimetre"));
}

TEST_F(UnitTest, Chains_LinkLargerAndSmallerUnits) {
  EXPECT_EQ(U("m")->GetLarger(), U("km"));
  EXPECT_EQ(U("km")->GetSmaller(), U("m"));
  EXPECT_EQ(U("m")->GetSmaller(), U("L/L(opt)")) << "the last unit built below m";
  EXPECT_EQ(U("mm")->GetSmaller(), U("um"));
  EXPECT_EQ(U("s")->GetLarger(), U("min"));
  EXPECT_EQ(U("dN")->GetLarger(), U("kN"));
  // The largest unit of a chain has null above it, so a walk upwards must test for that.
  EXPECT_EQ(U("Hz")->GetLarger(), nullptr);
}

TEST_F(UnitTest, FormatComposite_WritesTheValueDownTheChain) {
  // 1 h 2 min 5.5 s, from any unit of the chain.
  EXPECT_EQ(U("s")->FormatComposite(3725.5, "hh:mm:ss"), "01:02:05");
  // The value is in base units whichever unit is asked: 3725.5 means seconds here too, not
  // milliseconds. The half second is cut off, not rounded up.
  EXPECT_EQ(U("ms")->FormatComposite(3725.5, "hh:mm:ss"), "01:02:05");
  // The number of letters sets the padding, so h gives 1 and mm gives 02. SYM and NAME stand for
  // the symbol and name of the unit written before them.
  EXPECT_EQ(U("s")->FormatComposite(3725.5, "h SYM, mm NAME"), "1 hrs, 02 minutes");
  EXPECT_EQ(U("s")->FormatComposite(3725.5, "mm:ss"), "62:05")
      << "hours not asked for stay in the minutes";
  EXPECT_EQ(U("s")->FormatComposite(3725.5, ""), "");
}

TEST_F(UnitTest, Clone_OnlyTimeAndPercentAndTheChainStaysStandard) {
  std::unique_ptr<VUnit> seconds = U("s")->Clone();
  ASSERT_NE(seconds, nullptr);
  EXPECT_NE(dynamic_cast<VUnitTime*>(seconds.get()), nullptr);
  EXPECT_EQ(seconds->GetSymbol(), "s");
  EXPECT_EQ(seconds->GetLarger(), U("min"));
  // The link is one-way: the copy points to min, but min still points back to the standard s.
  EXPECT_EQ(U("min")->GetSmaller(), U("s")) << "a copy never enters the standard chain";
  std::unique_ptr<VUnit> percent = U("%")->Clone();
  ASSERT_NE(percent, nullptr);
  EXPECT_TRUE(percent->IsTime());
  // Null is the answer for a unit that cannot be copied, so callers must check it before use.
  for (const char* symbol : {"m", "kg", "yrs", "rad", "N", "Hz", "#"}) {
    EXPECT_EQ(U(symbol)->Clone(), nullptr) << symbol;
  }
}

}  // namespace
