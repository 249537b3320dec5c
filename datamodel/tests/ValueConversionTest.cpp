/*
 * Checks what happens when a value of one kind is converted, assigned or copied to another. One
 * test runs every pair of kinds against a table of statuses; the others compare contents, units
 * and statuses for chosen cases. Convert selects the conversion for a target kind and Read reduces
 * the result to a type name, a status and a text that can be compared. The sample values, the
 * registry's prototypes and the Kind constants are used with the same indexes, so their orders
 * must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VInteger.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorArray.h"
#include "datamodel/VVectorGaussian.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/VZeroValue.h"
#include "datamodel/tests/ValueTestSupport.h"

namespace {

using valuetest::Describe;

// Kinds in the registry's order: rows of the tables are sources, columns targets.
enum Kind {
  kNo,
  kZero,
  kDouble,
  kInt,
  kString,
  kMatrix,
  kVector,
  kRange,
  kTriple,
  kBox,
  kVectorArray,
  kPoint,
  kPointArray,
  kDoubleGaussian,
  kVectorGaussian,
  // Has to stay last: as the number of kinds it sizes the status table and bounds its loops. A new
  // kind also needs a sample, a table row, a column in the existing rows and a case in Convert.
  kKinds
};

// What the conversion of `source` to kind `target` gives, read off the result itself (a copy
// of an array or a Gaussian would be set whatever the result was); for the two constant kinds,
// a new constant given the source through Assign.
struct Converted {
  std::string type_name;
  // A result that could not be converted has status 0, the value of kStatusUnset; the successful
  // ones in the tables have 3.
  uint8_t status;
  // Contents, unit and status in one text, such as "1.5 m 3" for a double of 1.5 metres.
  std::string description;
};

// Takes the result by reference and copies the three facts out at once, so it works just as well
// on a temporary that ends with the calling statement.
Converted Read(const VType& result) {
  return {result.GetTypeName(), result.GetStatus(), Describe(result)};
}

// The target is one of the Kind constants. The two constant kinds start from a fresh object, so
// their result shows whether Assign left it unchanged.
Converted Convert(const VType& source, int target) {
  switch (target) {
    case kNo: {
      VNoValue value;
      value.Assign(source);
      return Read(value);
    }
    case kZero: {
      VZeroValue value;
      value.Assign(source);
      return Read(value);
    }
    case kDouble:
      return Read(source.AsVDouble());
    case kInt:
      return Read(source.AsVInteger());
    case kString:
      return Read(source.AsVString(false));
    case kMatrix:
      return Read(source.AsVMatrix());
    case kVector:
      return Read(source.AsVVector());
    case kRange:
      return Read(source.AsVRange());
    case kTriple:
      return Read(source.AsVVectorTriple());
    case kBox:
      return Read(source.AsVBoundingBox());
    case kVectorArray:
      return Read(source.AsVVectorArray());
    case kPoint:
      return Read(source.AsVMusclePoint());
    case kPointArray:
      return Read(source.AsVMusclePointArray());
    case kDoubleGaussian:
      return Read(source.AsVDoubleGaussian());
    case kVectorGaussian:
      return Read(source.AsVVectorGaussian());
  }
  // Reached only for a target outside the listed kinds. The empty type name then fails the
  // comparison with the prototype's.
  return {};
}

// Adds nothing to the shared fixture except a suite name for the tests below.
class ValueConversionTest : public valuetest::ValueTest {};

TEST_F(ValueConversionTest, EveryKind_ConvertsToEveryKindWithTheTablesStatus) {
  // Status of the conversion of each sample (rows) to each kind (columns).
  const char* const expected[kKinds] = {
      // no zero dbl int str mat vec rng tri box va mp mpa dg vg
      "0 3 0 0 0 0 0 0 0 0 0 0 0 3 3",  // novalue
      "0 3 3 3 3 3 3 3 3 3 0 0 0 3 3",  // zerovalue
      "0 3 3 0 3 0 0 0 0 0 0 0 0 3 3",  // double
      "0 3 3 3 3 0 0 0 0 0 0 0 0 3 3",  // int
      "0 3 0 0 3 3 3 0 0 0 0 0 0 3 3",  // string
      "0 3 0 0 3 3 0 0 0 0 0 0 0 3 3",  // matrix
      "0 3 0 0 3 0 3 0 0 0 0 0 0 3 3",  // vector
      "0 3 0 0 3 0 0 3 0 0 0 0 0 3 3",  // range
      "0 3 0 0 0 0 0 0 3 0 0 0 0 3 3",  // vectortriple
      "0 3 0 0 0 0 0 0 0 3 0 0 0 3 3",  // boundingbox
      "0 3 0 0 0 0 0 0 0 0 3 0 0 3 3",  // vectorarray
      "0 3 0 0 3 0 3 0 0 0 0 0 0 3 3",  // musclepoint
      "0 3 0 0 0 0 0 0 0 0 3 0 3 3 3",  // musclepointarray
      "0 3 3 0 0 0 0 0 0 0 0 0 0 3 3",  // doublegaussian
      "0 3 0 0 0 0 3 0 0 0 0 0 0 3 3",  // vectorgaussian
  };
  const auto samples = valuetest::SampleValues();
  const auto& prototypes = VTypeRegistry::Instance().GetPrototypes();
  // Stops the test here if a kind has no sample, since the loops below index the samples up to
  // kKinds.
  ASSERT_EQ(samples.size(), size_t{kKinds});
  for (int source = 0; source < kKinds; ++source) {
    for (int target = 0; target < kKinds; ++target) {
      const Converted result = Convert(*samples[source], target);
      // A failed conversion must still return an object of the target kind, so the type is
      // compared whatever the status is.
      EXPECT_EQ(result.type_name, prototypes[target]->GetTypeName());
      // Digits and spaces alternate in a row, which puts a target's digit at twice its index. For
      // a double read as a string (4) that is character 8, a 3; for a double read as an int (3) it
      // is character 6, a 0.
      EXPECT_EQ('0' + result.status, expected[source][target * 2])
          << samples[source]->GetTypeName() << " as " << result.type_name << ": "
          << result.description;
      // Assign from every kind keeps the target's kind and never fails.
      std::unique_ptr<VType> assigned = prototypes[target]->Clone();
      // Assigning to a clone leaves the registry's shared prototype as it was for the next pair.
      assigned->Assign(*samples[source]);
      EXPECT_EQ(assigned->GetTypeName(), prototypes[target]->GetTypeName());
      // And the plain conversions answer for every kind.
      (void)samples[source]->AsInt();
      (void)samples[source]->AsVString(true);
    }
  }
}

// Complements the status table: the same samples are converted, but here the whole description has
// to match, including the unit.
TEST_F(ValueConversionTest, Conversions_CarryTheContentsTheyShould) {
  struct Case {
    int source;
    int target;
    const char* expected;
  };
  // Contents can arrive even when the status is 0: a vector read as a muscle point keeps its
  // coordinates but is unset. Units survive in some conversions only: the int in seconds loses its
  // unit as a double, while the muscle point in mm keeps it as a vector. A Gaussian made from a
  // value without a variance gets 1e+20. In texts, coordinates appear multiplied by 1000, so 0.1
  // becomes 100.000.
  const Case cases[] = {
      {kNo, kMatrix, "1,0,0;0,1,0;0,0,1;0,0,0 ? 0"},
      {kNo, kDoubleGaussian, "0~1e+20 ? 3"},
      {kNo, kVectorGaussian, "0,0,0~1e+20,0,0;0,1e+20,0;0,0,1e+20 ? 3"},
      {kZero, kDouble, "0 ? 3"},
      {kZero, kInt, "0 ? 3"},
      {kZero, kString, "'' ? 3"},
      {kZero, kMatrix, "0,0,0;0,0,0;0,0,0;0,0,0 ? 3"},
      {kZero, kVector, "0,0,0 ? 3"},
      {kZero, kRange, "0..0 ? 3"},
      {kZero, kTriple, "0,0,0 ? 3;0,0,0 ? 3;0,0,0 ? 3 ? 3"},
      {kZero, kBox, "0,0,0..0,0,0 ? 3"},
      {kZero, kVectorArray, " ? 0"},
      {kDouble, kDouble, "1.5 m 3"},
      {kDouble, kString, "'1.50' ? 3"},
      {kDouble, kDoubleGaussian, "1.5~1e+20 ? 3"},
      {kInt, kInt, "-7 s 3"},
      {kInt, kDouble, "-7 ? 3"},
      {kInt, kString, "'-7' ? 3"},
      {kInt, kDoubleGaussian, "-7~1e+20 ? 3"},
      {kString, kString, "'Left knée' ? 3"},
      {kMatrix, kMatrix, "1,2,3;4,5,6;7,8,9;10,11,12 ? 3"},
      {kVector, kVector, "0.1,-0.2,0.3 mm 3"},
      {kVector, kString, "'[100.000,-200.000,300.000]' ? 3"},
      {kVector, kPoint, "0.1,-0.2,0.3 '' ? 0"},
      {kVector, kVectorGaussian, "0.1,-0.2,0.3~1e+20,0,0;0,1e+20,0;0,0,1e+20 ? 3"},
      {kRange, kRange, "-1..2 s 3"},
      {kRange, kString, "'-1.00 - 2.00' ? 3"},
      {kTriple, kTriple, "1,2,3 N 3;4,5,6 Nm 3;0.1,0.2,0 mm 3 N 3"},
      {kBox, kBox, "-2,5,-3..1,6,4 m 3"},
      {kVectorArray, kVectorArray, "(1,2,3)(-4,-5,-6) ? 3"},
      {kPoint, kVector, "0.5,0.25,0.125 mm 3"},
      {kPoint, kString, "'[500.000,250.000,125.000]' ? 3"},
      {kPoint, kPoint, "0.5,0.25,0.125 'origin' ? 0"},
      {kPointArray, kVectorArray, "(1,2,3)(4,5,6) ? 3"},
      {kPointArray, kPointArray, "(1,2,3 'RGAS origin' ? 0)(4,5,6 'RGAS insertion' ? 0) ? 3"},
      {kDoubleGaussian, kDouble, "2 ? 3"},
      {kDoubleGaussian, kDoubleGaussian, "2~0.5 ? 3"},
      {kVectorGaussian, kVector, "1,2,3 ? 3"},
      {kVectorGaussian, kVectorGaussian, "1,2,3~0.1,0.2,0.3;1.1,1.2,1.3;2.1,2.2,2.3 ? 3"},
  };
  const auto samples = valuetest::SampleValues();
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(*samples[c.source], c.target).description, c.expected)
        << samples[c.source]->GetTypeName() << " as kind " << c.target;
  }
}

TEST_F(ValueConversionTest, PlainNumbers_KeepTheValue) {
  // A whole number read as a double keeps its number; an unset one has none.
  EXPECT_EQ(VInteger(5).AsDouble(), 5.0);
  EXPECT_EQ(VDouble(VInteger(5)).AsDouble(), 5.0);
  // NaN keeps an unset number apart from a real zero. It compares unequal even to itself, so isnan
  // is needed here.
  EXPECT_TRUE(std::isnan(VInteger().AsDouble()));
  EXPECT_FALSE(VInteger().AsVDouble().IsSet());

  EXPECT_EQ(VDouble(1.5).AsDouble(), 1.5);
  EXPECT_TRUE(std::isnan(VDouble().AsDouble()));
  // The result is neither 2 nor 3: a set double simply gives 0 as an integer.
  EXPECT_EQ(VDouble(2.5).AsInt(), 0) << "a double is not rounded into an integer";
  // Text is read as far as it forms a number: the letters after 12.5 are ignored, "-3.9" is cut
  // towards zero to -3, and text without a number gives 0. A number too large for the integer
  // stops at the maximum.
  EXPECT_EQ(VString("12.5abc").AsDouble(), 12.5);
  EXPECT_EQ(VString("-3.9").AsInt(), -3);
  EXPECT_EQ(VString("abc").AsDouble(), 0.0);
  EXPECT_EQ(VString("99999999999").AsInt(), INT32_MAX);
  // A Gaussian's plain number is its mean.
  EXPECT_EQ(VDoubleGaussian(2.0, 0.5).AsDouble(), 2.0);
  EXPECT_EQ(VDoubleGaussian(2.0, 0.5).AsVDouble().AsDouble(), 2.0);
}

TEST_F(ValueConversionTest, Assign_TakesContentsUnitAndStatusByKind) {
  VDouble length(0.005, U("mm"));
  // Assigning the zero constant sets the number to 0, drops the unit and leaves the value set.
  length.Assign(VZeroValue());
  EXPECT_EQ(Describe(length), "0 ? 3");
  // The unit was lost in the first assignment, so the length is built again. Otherwise the unit
  // check below would pass without testing anything.
  length = VDouble(0.005, U("mm"));
  length.Assign(VNoValue());
  EXPECT_FALSE(length.IsSet());
  EXPECT_EQ(length.GetUnit(), None());

  // A text made from a number never carries the unit symbol.
  VString text;
  // The number of decimals depends on the value: 0.004 gives "0.0040", while 1.5 gives "1.50" in
  // the table above.
  text.Assign(VDouble(0.004, U("m")));
  EXPECT_EQ(Describe(text), "'0.0040' ? 3");

  // A Gaussian takes a double's number as its mean, of unknown variance; its unit and status
  // stay.
  VDoubleGaussian gaussian(1.0, 0.25);
  gaussian.SetUnit(U("kg"));
  gaussian.Assign(VDouble(3.0, U("m")));
  EXPECT_EQ(Describe(gaussian), "3~1e+20 kg 3");
  // An unset double gives a mean of 0, not NaN, and the Gaussian still counts as set.
  gaussian.Assign(VDouble());
  EXPECT_EQ(Describe(gaussian), "0~1e+20 kg 3");
  VVectorGaussian marker;
  // Starts out unset so that a status changed by Assign would show. The 0 expected below means
  // that a set vector does not make the Gaussian set.
  marker.SetStatus(VType::kStatusUnset);
  marker.Assign(VVector(1.0, 2.0, 3.0, U("m")));
  EXPECT_EQ(Describe(marker), "1,2,3~1e+20,0,0;0,1e+20,0;0,0,1e+20 ? 0");

  // A muscle point takes coordinates and name only.
  VMusclePointType point(0.0, 0.0, 0.0, "old", U("mm"));
  // The point keeps its own mm although the source is in metres, and the coordinates are not
  // converted between the two.
  point.Assign(VMusclePointType(1.0, 2.0, 3.0, "new", U("m")));
  EXPECT_EQ(Describe(point), "1,2,3 'new' mm 3");
  // A vector has no name to give, so the old one is cleared instead of kept.
  point.Assign(VVector(4.0, 5.0, 6.0, U("m")));
  EXPECT_EQ(Describe(point), "4,5,6 '' mm 3");

  // The constants ignore what is assigned to them.
  VZeroValue zero;
  zero.Assign(VDouble(4.0));
  EXPECT_TRUE(zero.IsSet());
  EXPECT_EQ(zero.AsDouble(), 0.0);
  VNoValue none;
  none.Assign(VDouble(4.0));
  EXPECT_FALSE(none.IsSet());
}

// What a clone keeps depends on the kind. The vector keeps unit and status; the muscle point loses
// both and comes out unset; the array and the Gaussian lose their unit but come out set.
TEST_F(ValueConversionTest, Copies_FollowEachKindsRules) {
  VMusclePointType point(1.0, 2.0, 3.0, "p", U("mm"));
  EXPECT_EQ(Describe(*point.Clone()), "1,2,3 'p' ? 0");
  VVectorArray array(1);
  array.SetUnit(U("m"));
  EXPECT_EQ(Describe(*array.Clone()), "(0,0,0) ? 3");
  VDoubleGaussian gaussian(2.0, 0.5);
  gaussian.SetUnit(U("kg"));
  // Makes the original unset, so the 3 expected of its clone shows that the status is not copied.
  gaussian.SetStatus(VType::kStatusUnset);
  EXPECT_EQ(Describe(*gaussian.Clone()), "2~0.5 ? 3");
  EXPECT_EQ(Describe(VDoubleGaussian(VDouble(4.0))), "4~1e+20 ? 3");
  // The converting constructor of a Gaussian leaves it unset.
  const VType& as_value = VDouble(4.0, U("kg"));
  // The static type picks the constructor: a VDouble passed as such gives a set Gaussian, as
  // above, but the same kind of value seen as a VType goes through the general constructor and
  // gives an unset one.
  EXPECT_EQ(Describe(VDoubleGaussian(as_value)), "4~1e+20 ? 0");
  EXPECT_EQ(Describe(VVectorGaussian(static_cast<const VType&>(VNoValue()))),
            "0,0,0~1e+20,0,0;0,1e+20,0;0,0,1e+20 ? 0");
  EXPECT_EQ(Describe(VDoubleGaussian(VDouble(1.0), VDouble(0.5))), "1~0.5 ? 3");
  VVector vector(1.0, 2.0, 3.0, U("mm"));
  EXPECT_EQ(Describe(*vector.Clone()), "1,2,3 mm 3");
  VVector target;
  // A muscle point can be converted to a vector, but CopyValue does not convert, so the target
  // stays unset. The real vector below is copied with its unit and status.
  target.CopyValue(point);
  EXPECT_FALSE(target.IsSet()) << "CopyValue takes only a value of its own kind";
  target.CopyValue(vector);
  EXPECT_EQ(Describe(target), "1,2,3 mm 3");
}

}  // namespace

namespace {

// Uses the same shared fixture under a suite name of its own.
class GaussianValueTest : public valuetest::ValueTest {};

TEST_F(GaussianValueTest, Gaussians_TakeEstimatesButKeepTheirUnitAndStatus) {
  EXPECT_EQ(Describe(VDoubleGaussian()), "0~1e+20 ? 3");
  EXPECT_EQ(Describe(VDoubleGaussian(1.5)), "1.5~1e+20 ? 3");
  EXPECT_EQ(Describe(VVectorGaussian()), "0,0,0~1e+20,0,0;0,1e+20,0;0,0,1e+20 ? 3");
  // The description shows three rows of the covariance, so the fourth has to be checked directly.
  EXPECT_EQ(VVectorGaussian().GetCovariance()[3], C3Vector()) << "the fourth row is zero";

  VDoubleGaussian mass(70.0, 4.0);
  mass.SetUnit(U("kg"));
  mass.SetStatus(VType::kStatusUnset);
  // The mean and variance are replaced, while kg and the unset status set just before stay.
  mass.AssignGaussian(VDoubleGaussian(72.0, 1.0));
  EXPECT_EQ(Describe(mass), "72~1 kg 0");
  mass.SetMeanAndVariance(71.0, 2.0);
  EXPECT_EQ(Describe(mass), "71~2 kg 0");

  VVectorGaussian marker(VVector(1.0, 2.0, 3.0, U("mm")));
  marker.SetUnit(U("m"));
  // The first three numbers are the mean and the other twelve fill the four covariance rows in
  // order, so the fourth row is 13, 14, 15.
  const double block[VVectorGaussian::kBlockSize] = {1, 2,  3,  4,  5,  6,  7, 8,
                                                     9, 10, 11, 12, 13, 14, 15};
  marker.AssignBlock(block);
  EXPECT_EQ(Describe(marker), "1,2,3~4,5,6;7,8,9;10,11,12 m 3");
  EXPECT_EQ(marker.GetCovariance()[3], C3Vector(13.0, 14.0, 15.0));
  VVectorGaussian other;
  other.AssignGaussian(marker);
  // Comparing the whole covariance includes the fourth row, which a comparison of descriptions
  // would miss.
  EXPECT_EQ(other.GetCovariance(), marker.GetCovariance()) << "all twelve elements";
  EXPECT_EQ(other.GetUnit(), None());
  // No text form, and text is left alone.
  VString text("1 2");
  other.Parse(text);
  mass.Parse(text);
  EXPECT_EQ(text.GetText(), "1 2");
  // Even a set Gaussian gives an empty, unset text, so callers cannot use the text to carry its
  // value.
  EXPECT_EQ(other.AsVString(true).GetText(), "");
  EXPECT_FALSE(other.AsVString(true).IsSet());
  // The clone keeps the estimates but not the unit m.
  EXPECT_EQ(Describe(*marker.Clone()), "1,2,3~4,5,6;7,8,9;10,11,12 ? 3");
}

}  // namespace
