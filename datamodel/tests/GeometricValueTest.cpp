/*
 * Checks the text, parsing, unit and status behaviour of vectors, matrices, muscle points, vector
 * triples, bounding boxes and arrays. Text and parsing convert between the unit shown and the
 * stored coordinates, so 1 mm is held as 0.001. Parsing consumes the numbers it needs from the
 * front of a VString and leaves the rest for the next reader. Most checks compare the text from
 * Describe, which lets one string cover coordinates, unit and status together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VMusclePointType.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorArray.h"
#include "datamodel/VVectorTriple.h"
#include "datamodel/tests/ValueTestSupport.h"

namespace {

using valuetest::Describe;

class GeometricValueTest : public valuetest::ValueTest {
 protected:
  // Relies on a default-constructed value being unset and on SetUnit leaving it so; the text and
  // parse tests need a value that has a unit but no coordinates yet.
  template <typename T>
  static T UnsetIn(VUnit* unit) {
    T value;
    value.SetUnit(unit);
    return value;
  }
};

TEST_F(GeometricValueTest, VectorText_ShowsCoordinatesInTheUnit) {
  const VMusclePointType unset_point = UnsetIn<VMusclePointType>(U("mm"));
  const VVector unset_vector = UnsetIn<VVector>(U("mm"));
  // The flag of AsVString adds the unit, and a value without one shows bare numbers. An unset
  // vector prints three question marks and an unset muscle point four, although a set muscle point
  // prints only its three coordinates.
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {VVector(0.001, -0.0025, 1.0, U("mm")).AsVString(true).GetText(),
       "[1.000,-2.500,1000.000] mm"},
      {VVector(1.0, 2.0, 3.0).AsVString(true).GetText(), "[1.000,2.000,3.000]"},
      {unset_vector.AsVString(true).GetText(), "[?,?,?] mm"},
      {unset_vector.AsVString(false).GetText(), "[?,?,?]"},
      {VMusclePointType(0.5, 0.0, 0.0, "p", U("m")).AsVString(true).GetText(),
       "[0.500,0.000,0.000] m"},
      {unset_point.AsVString(true).GetText(), "[?,?,?,?] mm"},
      {unset_point.AsVString(false).GetText(), "[?,?,?,?]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST_F(GeometricValueTest, MatrixText_PrintsTheTransformOnColumnVectors) {
  // The four vectors become columns, so the first printed row collects their x components: 1, 4,
  // 7, 10. The last row is fixed text for the homogeneous part.
  const VMatrix matrix(C3Vector(1.0, 2.0, 3.0), C3Vector(4.0, 5.0, 6.0), C3Vector(7.0, 8.0, 9.0),
                       C3Vector(10.0, 11.0, 12.0));
  EXPECT_EQ(matrix.AsVString(true).GetText(),
            "[1.000, 4.000, 7.000, 10.000]\n"
            "[2.000, 5.000, 8.000, 11.000]\n"
            "[3.000, 6.000, 9.000, 12.000]\n"
            "[0.000, 0.000, 0.000, 1.000]\n");
  // Thirty characters cover the first row, its line break and the opening bracket of the second.
  // Unlike a vector, an unset matrix prints its identity values instead of question marks.
  EXPECT_EQ(VMatrix().AsVString(false).GetText().substr(0, 30), "[1.000, 0.000, 0.000, 0.000]\n[")
      << "an unset matrix still shows its numbers";
}

TEST_F(GeometricValueTest, Parse_ReadsVectorsAndMatrices) {
  VString source("1 2 3 4 5 6 7 8 9 10");
  VMatrix matrix(C3Matrix(), U("mm"));
  // A nonzero translation is set first so that the zeros after parsing show that Parse clears it.
  // Nine numbers are read row by row, and the tenth stays in the source.
  matrix.Translation() = C3Vector(5.0, 5.0, 5.0);
  matrix.Parse(source);
  EXPECT_EQ(Describe(matrix), "1,2,3;4,5,6;7,8,9;0,0,0 ? 3");
  EXPECT_EQ(source.GetText(), "10");

  VString coordinates("100 200 -300 rest");
  VVector vector = UnsetIn<VVector>(U("mm"));
  // The numbers are taken as millimetres because of the vector's unit, so 100 is stored as 0.1.
  vector.Parse(coordinates);
  EXPECT_EQ(Describe(vector), "0.1,0.2,-0.3 mm 3");
  EXPECT_EQ(coordinates.GetText(), "rest");

  VString point_text("1 2 3");
  VMusclePointType point(0.0, 0.0, 0.0, "insertion", U("m"));
  // Clearing the status first makes the check show that Parse sets it again, while the name and
  // unit survive.
  point.SetStatus(VType::kStatusUnset);
  point.Parse(point_text);
  EXPECT_EQ(Describe(point), "1,2,3 'insertion' m 3");

  VVectorTriple triple(VVector(0.0, 0.0, 0.0, U("N")), VVector(0.0, 0.0, 0.0, U("Nm")),
                       VVector(9.0, 9.0, 9.0, U("mm")));
  triple.SetStatus(VType::kStatusUnset);
  VString forces("1 2 3 4 5 6 7");
  // Six numbers fill the first two vectors. The third is not read: its old 9,9,9 in mm is replaced
  // by zeros in m, and the 7 stays in the text.
  triple.Parse(forces);
  EXPECT_EQ(Describe(triple.GetAt(0)), "1,2,3 N 3");
  EXPECT_EQ(Describe(triple.GetAt(1)), "4,5,6 Nm 3");
  EXPECT_EQ(Describe(triple.GetAt(2)), "0,0,0 m 3");
  EXPECT_TRUE(triple.IsSet());
  EXPECT_EQ(forces.GetText(), "7");

  // Kinds without a text form leave text and value as they were.
  VString untouched("1 2 3");
  VBoundingBox box;
  box.Parse(untouched);
  VVectorArray array;
  array.Parse(untouched);
  EXPECT_EQ(untouched.GetText(), "1 2 3");
  EXPECT_FALSE(box.IsSet());
}

TEST_F(GeometricValueTest, Triple_GivesItsVectorsAndTheForcePoint) {
  VVectorTriple plate(VVector(0.0, 0.0, 100.0, U("N")), VVector(20.0, -10.0, 0.0, U("Nm")),
                      VVector(0.5, 0.25, 0.0, U("m")));
  EXPECT_EQ(Describe(plate.GetForcePoint()), "0.4,0.45,0 m 3");
  // GetAt falls back to element 0 for the indexes 5 and -1, whereas GetUnit gives null for index
  // 3, so callers cannot treat the two alike.
  EXPECT_EQ(&plate.GetAt(5), &plate.GetAt(0));
  EXPECT_EQ(&plate.GetAt(-1), &plate.GetAt(0));
  EXPECT_EQ(plate.GetUnit(1), U("Nm"));
  EXPECT_EQ(plate.GetUnit(3), nullptr);
  plate.SetUnit(U("kN"), 0);
  plate.SetUnit(U("kN"), 7);
  EXPECT_EQ(plate.GetUnit(0), U("kN"));

  plate.GetAt(0).z = 0.0;
  EXPECT_EQ(Describe(plate.GetForcePoint()), "0.5,0.25,0 m 3") << "no force: the origin";

  const C3Vector vectors[3] = {C3Vector(1.0, 2.0, 3.0), C3Vector(), C3Vector()};
  EXPECT_EQ(Describe(VVectorTriple(vectors).GetAt(0)), "1,2,3 ? 3");
}

TEST_F(GeometricValueTest, Box_ExtendsAndCombines) {
  VBoundingBox box;
  box.Extend(VVector(1.0, 2.0, 3.0, U("m")));
  box.Extend(VVector(0.0, 5.0, 1.0, U("m")));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One coordinate that is not finite discards the whole vector: neither the finite 100 here nor
  // the -100 in the next call reaches the box.
  box.Extend(VVector(nan, 100.0, 100.0, U("m")));
  box.Extend(VVector(-100.0, inf, 0.0, U("m")));
  EXPECT_EQ(Describe(box), "0,2,1..1,5,3 m 3");
  EXPECT_EQ(Describe(box.GetMinimum()), "0,2,1 m 3");
  EXPECT_EQ(Describe(box.GetMaximum()), "1,5,3 m 3");

  VBoundingBox same = box;
  EXPECT_FALSE(same.Set(VVector(0.0, 0.0, 0.0, U("m")), VVector(1.0, 1.0, 1.0, U("mm"))));
  EXPECT_EQ(Describe(same), Describe(box)) << "vectors of two units leave the box as it was";
  // Set sorts each axis on its own, so x values 4 and -1 become minimum -1 and maximum 4,
  // whichever corner they came from.
  ASSERT_TRUE(same.Set(VVector(4.0, 0.0, 0.0, U("mm")), VVector(-1.0, 1.0, 1.0, U("mm"))));
  EXPECT_EQ(Describe(same), "-1,0,0..4,1,1 mm 3");

  const VBoundingBox other(C3Vector(5.0, 5.0, 5.0), C3Vector(6.0, 6.0, 6.0), U("m"));
  EXPECT_EQ(Describe(box.Union(other)), "0,2,1..6,6,6 m 3");
  // An unset box adds nothing to a union, on either side; otherwise its zero corners would pull
  // the result to the origin.
  EXPECT_EQ(Describe(VBoundingBox().Union(other)), "5,5,5..6,6,6 m 3");
  EXPECT_EQ(Describe(box.Union(VBoundingBox())), "0,2,1..1,5,3 m 3");
  // The intersection takes the larger minimum and the smaller maximum per axis, here x from 5 to
  // 1. Nothing marks the result as empty, so a caller has to compare the corners.
  EXPECT_EQ(Describe(box.Intersection(other)), "5,5,5..1,5,3 m 3")
      << "disjoint boxes give a minimum beyond the maximum";

  // The point lies on the border, which counts as inside. Stored coordinates are compared
  // directly, so mm against m works, but a vector in seconds is refused.
  EXPECT_TRUE(box.Contains(VVector(1.0, 5.0, 1.0, U("mm"))));
  EXPECT_FALSE(box.Contains(VVector(1.5, 3.0, 2.0, U("m"))));
  EXPECT_FALSE(box.Contains(VVector(0.5, 3.0, 2.0, U("s"))));
  EXPECT_FALSE(VBoundingBox().Contains(VVector()));
  EXPECT_TRUE(box.ContainsBox(box));
  EXPECT_FALSE(box.ContainsBox(box.Union(other)));

  VBoundingBox unitless;
  unitless.Extend(VVector(1.0, 1.0, 1.0));
  unitless.Extend(VVector(2.0, 2.0, 2.0, U("mm")));
  EXPECT_EQ(Describe(unitless), "1,1,1..2,2,2 mm 3") << "a box without a unit takes the vector's";
}

TEST_F(GeometricValueTest, Arrays_ResizeAndAssign) {
  VVectorArray array(3);
  EXPECT_EQ(Describe(array), "(0,0,0)(0,0,0)(0,0,0) ? 0");
  array.SetSize(1);
  array[0] = C3Vector(1.0, 2.0, 3.0);
  // A negative size is treated as zero, and element access is range-checked, so index 0 then
  // throws.
  array.SetSize(-4);
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_THROW(array[0], std::out_of_range);

  VMusclePointArray points(2);
  points[0] = VMusclePointType(1.0, 2.0, 3.0, "a");
  points[1] = VMusclePointType(4.0, 5.0, 6.0, "b");
  points.SetUnit(U("mm"));
  array.SetUnit(U("m"));
  // Coordinates and status are copied, but the result has no unit: neither the array's own m nor
  // the mm of the points remains.
  array.Assign(points);
  EXPECT_EQ(Describe(array), "(1,2,3)(4,5,6) ? 3");
  VMusclePointArray copy;
  copy.Assign(points);
  EXPECT_EQ(Describe(copy), "(1,2,3 'a' ? 0)(4,5,6 'b' ? 0) ? 3");
  // Assigning a value that is not an array empties the receiver instead of leaving its two points
  // in place.
  copy.Assign(VVector(1.0, 1.0, 1.0));
  EXPECT_EQ(Describe(copy), " ? 0") << "a vector is no array";
}

}  // namespace
