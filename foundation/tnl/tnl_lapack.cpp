/*
 * Gives the Fortran LAPACK routines C++ signatures in single and double precision. A wrapper takes
 * sizes and options by value, passes their addresses on, adds the hidden character lengths and
 * hands back the routine's info unchanged, so checking it is left to the caller. The QR routines
 * form a chain: factor with geqrf, then build Q with orgqr or apply it with ormqr, and solve with
 * trtrs. The others compute singular values and symmetric eigenvalues. Matrices are column-major
 * throughout.
 */
#include "foundation/tnl/tnl_lapack.h"

#include <cstddef>

// The Fortran routines. Each character option is followed, after the last argument, by its
// hidden length, as the Fortran compiler passes it.
extern "C" {
// C linkage names carry no argument types, so a wrong type or order in these declarations would
// still link and fail only at run time.
void sgeqrf_(const int* m, const int* n, float* a, const int* lda, float* tau, float* work,
             const int* lwork, int* info);
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);
void sorgqr_(const int* m, const int* n, const int* k, float* a, const int* lda, const float* tau,
             float* work, const int* lwork, int* info);
void dorgqr_(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau,
             double* work, const int* lwork, int* info);
// The two lengths belong to side and trans, in that order, and are passed by value, unlike the
// other arguments.
void sormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k,
             const float* a, const int* lda, const float* tau, float* c, const int* ldc,
             float* work, const int* lwork, int* info, size_t side_len, size_t trans_len);
void dormqr_(const char* side, const char* trans, const int* m, const int* n, const int* k,
             const double* a, const int* lda, const double* tau, double* c, const int* ldc,
             double* work, const int* lwork, int* info, size_t side_len, size_t trans_len);
void strtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
             const float* a, const int* lda, float* b, const int* ldb, int* info, size_t uplo_len,
             size_t trans_len, size_t diag_len);
void dtrtrs_(const char* uplo, const char* trans, const char* diag, const int* n, const int* nrhs,
             const double* a, const int* lda, double* b, const int* ldb, int* info, size_t uplo_len,
             size_t trans_len, size_t diag_len);
void sgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, float* a,
             const int* lda, float* s, float* u, const int* ldu, float* vt, const int* ldvt,
             float* work, const int* lwork, int* info, size_t jobu_len, size_t jobvt_len);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, size_t jobu_len, size_t jobvt_len);
void ssyevd_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w,
             float* work, const int* lwork, int* iwork, const int* liwork, int* info,
             size_t jobz_len, size_t uplo_len);
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info,
             size_t jobz_len, size_t uplo_len);
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w,
            float* work, const int* lwork, int* info, size_t jobz_len, size_t uplo_len);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, size_t jobz_len, size_t uplo_len);
}

// On return the upper triangle of a holds R, while the part below the diagonal encodes Q together
// with tau. Both must be kept for tnl_sorgqr or tnl_sormqr.
void tnl_sgeqrf(int m, int n, float* a, int lda, float* tau, float* work, int lwork, int* info) {
  sgeqrf_(&m, &n, a, &lda, tau, work, &lwork, info);
}

// lda is the distance between the starts of two columns, so entry (r, c) is a[r + c * lda]: with
// lda = 3, entry (1, 1) is a[4].
void tnl_dgeqrf(int m, int n, double* a, int lda, double* tau, double* work, int lwork, int* info) {
  dgeqrf_(&m, &n, a, &lda, tau, work, &lwork, info);
}

// Writes the columns of Q over the reflectors in a, which destroys R as well; copy R out first if
// it is still needed.
void tnl_sorgqr(int m, int n, int k, float* a, int lda, const float* tau, float* work, int lwork,
                int* info) {
  sorgqr_(&m, &n, &k, a, &lda, tau, work, &lwork, info);
}

// k is the number of reflectors from tnl_dgeqrf, and the sizes must satisfy m >= n >= k.
void tnl_dorgqr(int m, int n, int k, double* a, int lda, const double* tau, double* work, int lwork,
                int* info) {
  dorgqr_(&m, &n, &k, a, &lda, tau, work, &lwork, info);
}

// Multiplies c in place by Q or its transpose without forming Q. It needs a and tau as tnl_sgeqrf
// left them, so tnl_sorgqr must not have run on the same a.
void tnl_sormqr(char side, char trans, int m, int n, int k, const float* a, int lda,
                const float* tau, float* c, int ldc, float* work, int lwork, int* info) {
  sormqr_(&side, &trans, &m, &n, &k, a, &lda, tau, c, &ldc, work, &lwork, info, 1, 1);
}

// With 'L' and 'T' it turns c into Q^T c, the middle step of a least-squares solve. Here m and n
// are the sizes of c, not of the factored matrix.
void tnl_dormqr(char side, char trans, int m, int n, int k, const double* a, int lda,
                const double* tau, double* c, int ldc, double* work, int lwork, int* info) {
  dormqr_(&side, &trans, &m, &n, &k, a, &lda, tau, c, &ldc, work, &lwork, info, 1, 1);
}

// Solves in place: b enters as the right-hand side and leaves as the solution. An exact zero on
// the diagonal of a gives a positive info, and b is then not solved.
void tnl_strtrs(char uplo, char trans, char diag, int n, int nrhs, const float* a, int lda,
                float* b, int ldb, int* info) {
  strtrs_(&uplo, &trans, &diag, &n, &nrhs, a, &lda, b, &ldb, info, 1, 1, 1);
}

// After the QR steps only the top n rows of b take part, so ldb may be larger than n: for a 3x2
// problem n is 2 and ldb stays 3.
void tnl_dtrtrs(char uplo, char trans, char diag, int n, int nrhs, const double* a, int lda,
                double* b, int ldb, int* info) {
  dtrtrs_(&uplo, &trans, &diag, &n, &nrhs, a, &lda, b, &ldb, info, 1, 1, 1);
}

// The last factor comes back transposed: the rows of vt, not its columns, are the right singular
// vectors. The input a is overwritten.
void tnl_sgesvd(char jobu, char jobvt, int m, int n, float* a, int lda, float* s, float* u, int ldu,
                float* vt, int ldvt, float* work, int lwork, int* info) {
  sgesvd_(&jobu, &jobvt, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, info, 1, 1);
}

// A positive info means that the iteration did not converge, so the results may be used only when
// info is 0.
void tnl_dgesvd(char jobu, char jobvt, int m, int n, double* a, int lda, double* s, double* u,
                int ldu, double* vt, int ldvt, double* work, int lwork, int* info) {
  dgesvd_(&jobu, &jobvt, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, info, 1, 1);
}

// This divide-and-conquer variant needs an integer workspace besides work. Passing -1 for lwork or
// liwork only asks for the sizes, which come back in work[0] and iwork[0].
void tnl_ssyevd(char jobz, char uplo, int n, float* a, int lda, float* w, float* work, int lwork,
                int* iwork, int liwork, int* info) {
  ssyevd_(&jobz, &uplo, &n, a, &lda, w, work, &lwork, iwork, &liwork, info, 1, 1);
}

// With jobz 'V' the eigenvectors replace a, one per column, in the ascending order of w.
void tnl_dsyevd(char jobz, char uplo, int n, double* a, int lda, double* w, double* work, int lwork,
                int* iwork, int liwork, int* info) {
  dsyevd_(&jobz, &uplo, &n, a, &lda, w, work, &lwork, iwork, &liwork, info, 1, 1);
}

// Solves the same problem as tnl_ssyevd without the integer workspace; work needs at least 3n - 1
// entries, which is 5 for n = 2.
void tnl_ssyev(char jobz, char uplo, int n, float* a, int lda, float* w, float* work, int lwork,
               int* info) {
  ssyev_(&jobz, &uplo, &n, a, &lda, w, work, &lwork, info, 1, 1);
}

// Only the triangle named by uplo is read, but a is overwritten even when just the eigenvalues are
// asked for.
void tnl_dsyev(char jobz, char uplo, int n, double* a, int lda, double* w, double* work, int lwork,
               int* info) {
  dsyev_(&jobz, &uplo, &n, a, &lda, w, work, &lwork, info, 1, 1);
}
