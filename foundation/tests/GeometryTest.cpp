/*
 * Checks vector and matrix arithmetic against results worked out by hand. The tests build matrices
 * in an order that matters, since a later call also acts on what an earlier one left, then push
 * points through Transform or compare rows. Components are compared within 1e-12 where sines,
 * cosines or divisions round, and exactly where a matrix must be untouched or be the identity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/C3Matrix.h"

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectNear(const C3Vector& a, const C3Vector& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The unequal row scales leave the rows at different lengths, so the inverse of this matrix is not
// merely its transpose and such a shortcut in Invert would show.
C3Matrix SampleTransform() {
  C3Matrix m;
  m.Rotate(0.7, C3Vector(1.0, 2.0, 3.0));
  m.Translation() = C3Vector(4.0, -5.0, 6.0);
  m.ScaleRows(C3Vector(1.5, 1.0, 0.5));
  return m;
}

TEST(C3Vector, IndexNeverLeavesTheVectorAndNormaliseScales) {
  const C3Vector v(1, 2, 3);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[7], 3.0);
  EXPECT_EQ(v[-1], 3.0);
  C3Vector n(3.0, 0.0, 4.0);
  n.Normalise();
  ExpectNear(n, C3Vector(0.6, 0.0, 0.8));
  C3Vector zero;
  zero.Normalise();
  EXPECT_TRUE(std::isnan(zero.x));
}

TEST(C3Matrix, TransformUsesRowVectors) {
  const C3Matrix m(C3Vector(0, 1, 0), C3Vector(1, 0, 0), C3Vector(0, 0, 1), C3Vector(10, 0, 0));
  C3Vector p(1, 0, 0);
  m.Transform(p);
  ExpectNear(p, C3Vector(10.0, 1.0, 0.0));
}

TEST(C3Matrix, RotateZTurnsEveryRowTranslationIncluded) {
  C3Matrix m;
  // Has to be set before RotateZ: the turn carries (1,0,0) to (0,1,0), while a translation set
  // afterwards would stay as given.
  m.Translation() = C3Vector(1.0, 0.0, 0.0);
  m.RotateZ(kPi / 2);
  ExpectNear(m.Translation(), C3Vector(0.0, 1.0, 0.0));
  C3Vector p(1.0, 0.0, 0.0);
  C3Matrix r;
  r.RotateZ(kPi / 2);
  r.Transform(p);
  ExpectNear(p, C3Vector(0.0, 1.0, 0.0));
  // Rotate about (0,0,1) is the same rotation.
  C3Matrix about_axis(kPi / 2, C3Vector(0.0, 0.0, 5.0));
  for (int row = 0; row < 4; ++row) ExpectNear(about_axis[row], r[row]);
}

TEST(C3Matrix, RotateXAndYAreRightHanded) {
  C3Matrix x;
  x.RotateX(kPi / 2);
  C3Vector p(0.0, 1.0, 0.0);
  x.Transform(p);
  ExpectNear(p, C3Vector(0.0, 0.0, 1.0));
  C3Matrix y;
  y.RotateY(kPi / 2);
  C3Vector q(0.0, 0.0, 1.0);
  y.Transform(q);
  ExpectNear(q, C3Vector(1.0, 0.0, 0.0));
}

TEST(C3Matrix, MultiplyAppliesThisThenOtherAndProductTheReverse) {
  const C3Matrix a = SampleTransform();
  C3Matrix b(1.1, C3Vector(0.0, 1.0, 1.0));
  b.Translation() = C3Vector(-2.0, 0.5, 3.0);
  const C3Vector p(0.3, -1.2, 2.5);

  C3Matrix ab = a;
  ab.Multiply(b);
  C3Vector via_copy = p, stepwise = p;
  ab.Transform(via_copy);
  a.Transform(stepwise);
  b.Transform(stepwise);
  ExpectNear(via_copy, stepwise);

  const C3Matrix product = a * b;  // b first, then a
  C3Vector via_product = p, b_then_a = p;
  product.Transform(via_product);
  b.Transform(b_then_a);
  a.Transform(b_then_a);
  ExpectNear(via_product, b_then_a);
}

TEST(C3Matrix, InvertRefusesNearSingularRotationsAndUndoesTheRest) {
  C3Matrix at_limit;
  at_limit.ScaleRows(C3Vector(1e-6, 1.0, 1.0));
  EXPECT_TRUE(at_limit.Invert());

  C3Matrix below;
  below.ScaleRows(C3Vector(9.9e-7, 1.0, 1.0));
  below.Translation() = C3Vector(1.0, 2.0, 3.0);
  const C3Matrix before = below;
  EXPECT_FALSE(below.Invert());
  // Exact equality: a refused inversion must leave the rows and the translation as they were.
  EXPECT_EQ(below, before);

  C3Matrix nan_matrix;
  nan_matrix[0].x = std::nan("");
  EXPECT_FALSE(nan_matrix.Invert());

  const C3Matrix m = SampleTransform();
  C3Matrix inverse = m;
  ASSERT_TRUE(inverse.Invert());
  // The inverse is applied first and m second, which must bring all four rows back to the
  // identity.
  inverse.Multiply(m);
  const C3Matrix identity;
  for (int row = 0; row < 4; ++row) ExpectNear(inverse[row], identity[row], 1e-12);
}

TEST(C3Matrix, DeterminantTransposeAndScale) {
  C3Matrix m(C3Vector(2, 0, 0), C3Vector(1, 3, 0), C3Vector(0, 4, 5), C3Vector(7, 8, 9));
  EXPECT_DOUBLE_EQ(m.Determinant(), 30.0);
  m.Transpose();
  ExpectNear(m[0], C3Vector(2, 1, 0));
  ExpectNear(m[2], C3Vector(0, 0, 5));
  ExpectNear(m.Translation(), C3Vector(7, 8, 9));
  m.Scale(2.0);
  EXPECT_DOUBLE_EQ(m.Determinant(), 240.0);
  ExpectNear(m.Translation(), C3Vector(7, 8, 9));
  // Row 1 was (1,3,0), is (0,3,4) after the transpose and (0,6,8) after the scale, so the sum
  // doubles it to (0,12,16).
  const C3Matrix sum = m + m;
  ExpectNear(sum[1], C3Vector(0, 12, 16));
  ExpectNear((sum - m)[1], m[1]);
}

TEST(C3Matrix, OnlyTheExactIdentityIsTheIdentity) {
  EXPECT_TRUE(C3Matrix().IsIdentity());
  C3Matrix scaled;
  scaled.Scale(2.0);
  EXPECT_FALSE(scaled.IsIdentity());
  C3Matrix half_turn;
  // The determinant is 1 and the rows are of unit length, so only a comparison of the elements
  // tells this from the identity.
  half_turn.ScaleRows(C3Vector(-1.0, -1.0, 1.0));  // half a turn about z
  EXPECT_FALSE(half_turn.IsIdentity());
  C3Matrix moved;
  moved.Translation().z = 1e-300;
  EXPECT_FALSE(moved.IsIdentity());
}

}  // namespace
