/*
 * Checks the 3x3 singular value decomposition, a few of the LAPACK wrappers and the assertion
 * failure. The decomposition does its work in the constructor, so a test builds one and then reads
 * its rank, values, vectors and validity. Matrices are flat arrays of nine in row order, while the
 * LAPACK test uses column order.
 */
#include "foundation/tnl/tnl_svd_fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/tnl/tnl_assert.h"
#include "foundation/tnl/tnl_exception.h"
#include "foundation/tnl/tnl_lapack.h"

namespace {

using M3 = tnl_svd_fixed::matrix;

M3 diag(double a, double b, double c) { return {a, 0, 0, 0, b, 0, 0, 0, c}; }

// U * diag(W) * V^T
M3 recompose(const tnl_svd_fixed& svd) {
  // The braces zero the array, which the += below relies on. V is read as [c * 3 + k], row c and
  // column k, which gives the transposed factor.
  M3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        out[r * 3 + c] += svd.U()[r * 3 + k] * svd.W(k) * svd.V()[c * 3 + k];
  return out;
}

TEST(tnl_svd_fixed_test, IdentityGivesOnesFullRankAndIdentityVectorsUpToSign) {
  tnl_svd_fixed svd(diag(1, 1, 1), true, true, 0.0);
  EXPECT_TRUE(svd.valid());
  EXPECT_EQ(svd.rank(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(svd.W(i), 1.0);
    for (int j = 0; j < 3; ++j) {
      // A singular vector pair may change sign together without changing the product, so only
      // magnitudes are compared.
      EXPECT_NEAR(std::fabs(svd.U()[i * 3 + j]), i == j ? 1.0 : 0.0, 1e-15);
      EXPECT_NEAR(std::fabs(svd.V()[i * 3 + j]), i == j ? 1.0 : 0.0, 1e-15);
    }
  }
}

TEST(tnl_svd_fixed_test, ToleranceRules) {
  const struct {
    M3 m;
    double tol;
    int rank;
    double last_tol;
  } cases[] = {
      {diag(3, 2, 0), 0.0, 2, 0.0},   // 0 zeroes exact zeros only
      {diag(4, 3, 1), -0.5, 2, 2.0},  // relative: at most half the largest
      {diag(4, 3, 1), 3.0, 1, 3.0},   // absolute, "at most" includes equality
      {diag(0, 0, 0), 0.0, 0, 0.0},
  };
  // Values at or below the tolerance count as zero, and a negative tolerance is a fraction of the
  // largest value: -0.5 with 4 gives 2, so 1 is dropped and the rank is 2. An absolute 3 drops
  // both 3 and 1, leaving rank 1.
  for (const auto& c : cases) {
    tnl_svd_fixed svd(c.m, false, false, c.tol);
    EXPECT_EQ(svd.rank(), c.rank) << c.tol;
    EXPECT_DOUBLE_EQ(svd.last_tolerance(), c.last_tol) << c.tol;
  }
  tnl_svd_fixed svd(diag(4, 3, 1), false, false, -0.5);
  EXPECT_DOUBLE_EQ(svd.W(0), 4);
  EXPECT_DOUBLE_EQ(svd.W(1), 3);
  // A dropped value reads as exactly zero, not as the 1 that was computed.
  EXPECT_EQ(svd.W(2), 0);
}

TEST(tnl_svd_fixed_test, GeneralMatrixRecomposesAndVectorsOnlyWhenAsked) {
  const M3 m = {2, -1, 0.5, 1, 3, -2, 0, 1, 4};
  tnl_svd_fixed svd(m, true, true, 0.0);
  ASSERT_TRUE(svd.valid());
  // The values come in descending order.
  EXPECT_GE(svd.W(0), svd.W(1));
  EXPECT_GE(svd.W(1), svd.W(2));
  const M3 back = recompose(svd);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], m[i], 1e-12) << i;

  tnl_svd_fixed values_only(m, false, false, 0.0);
  // Vectors that were not asked for stay zero-filled, and the singular values do not depend on the
  // choice.
  EXPECT_EQ(values_only.U(), M3{});
  EXPECT_EQ(values_only.V(), M3{});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(values_only.W(i), svd.W(i), 1e-12);
}

TEST(tnl_svd_fixed_test, NonFiniteMatrixFailsWithAReportInsteadOfHanging) {
  M3 m = diag(1, 2, 3);
  m[4] = std::numeric_limits<double>::quiet_NaN();
  // The report is written during construction, so the capture has to start before it.
  testing::internal::CaptureStderr();
  tnl_svd_fixed svd(m, true, true, 0.0);
  const std::string text = testing::internal::GetCapturedStderr();
  // With a tolerance of 0.0 the constructor returns normally, and the failure shows only in
  // valid() and the report.
  EXPECT_FALSE(svd.valid());
  EXPECT_NE(text.find(": suspicious return value (-5) from SVDC\n"), std::string::npos) << text;
  EXPECT_NE(text.find(": M is 3x3\nM = [ ...\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" ]\n"), std::string::npos) << text;

  m[4] = std::numeric_limits<double>::infinity();
  testing::internal::CaptureStderr();
  // With an infinite entry and a relative tolerance the constructor itself throws.
  EXPECT_THROW(tnl_svd_fixed(m, true, true, -0.1), tnl_exception);
  // Ends the capture although the text is not needed, since GoogleTest allows only one stderr
  // capture at a time.
  testing::internal::GetCapturedStderr();
}

TEST(tnl_lapack_test, SymmetricEigenAndQrSolve) {
  // Symmetric 2x2 [[2,1],[1,2]]: eigenvalues 1 and 3.
  double a[4] = {2, 1, 1, 2};
  double w[2];
  double work[16];
  // Starting from -1 means that a routine which never writes info cannot pass as a success.
  int info = -1;
  tnl_dsyev('V', 'U', 2, a, 2, w, work, 16, &info);
  ASSERT_EQ(info, 0);
  EXPECT_NEAR(w[0], 1, 1e-14);
  EXPECT_NEAR(w[1], 3, 1e-14);

  // Least squares through QR: A x = b with A = [[1,0],[0,2],[0,0]] (column-major), b = (1, 4, 0).
  double qa[6] = {1, 0, 0, 0, 2, 0};
  double tau[2];
  double b[3] = {1, 4, 0};
  // The QR solve takes three steps in a fixed order: factor A, turn b into Q^T b, then solve R x =
  // Q^T b. Each step reads what the one before left in qa, tau or b.
  tnl_dgeqrf(3, 2, qa, 3, tau, work, 16, &info);
  ASSERT_EQ(info, 0);
  tnl_dormqr('L', 'T', 3, 1, 2, qa, 3, tau, b, 3, work, 16, &info);
  ASSERT_EQ(info, 0);
  tnl_dtrtrs('U', 'N', 'N', 2, 1, qa, 3, b, 3, &info);
  ASSERT_EQ(info, 0);
  EXPECT_NEAR(b[0], 1, 1e-14);
  // The solution replaces the first two entries of b: 2 * x = 4 gives 2.
  EXPECT_NEAR(b[1], 2, 1e-14);

  float fa[4] = {2, 1, 1, 2};
  float fw[2];
  float fwork[16];
  tnl_ssyev('N', 'U', 2, fa, 2, fw, fwork, 16, &info);
  ASSERT_EQ(info, 0);
  EXPECT_NEAR(fw[1], 3, 1e-5);
}

TEST(tnl_assert_test, AssertionFailureEndsTheProgram) {
  // The call runs in a child process, so the abort does not end the test run. The message goes to
  // the discarding log stream, which leaves only the death itself to check.
  EXPECT_DEATH(tnl_assertion_failure(12, "file.cpp", "size mismatch"), "");
}

}  // namespace
