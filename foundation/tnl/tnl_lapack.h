#pragma once
// Thin wrappers over the LAPACK routines the numerics library uses: scalars by value, arrays
// column-major, character options as single characters. No wrapper queries workspace sizes or
// reads `info`: callers supply the workspace and check `info` themselves.
//
// LAPACK stops the whole program on an argument it calls illegal and may never return on a
// matrix holding NaN or infinity: callers check their input first.

// QR factorisation of an m-by-n matrix.
void tnl_sgeqrf(int m, int n, float* a, int lda, float* tau, float* work, int lwork, int* info);
void tnl_dgeqrf(int m, int n, double* a, int lda, double* tau, double* work, int lwork, int* info);
// The orthogonal Q of a QR factorisation.
void tnl_sorgqr(int m, int n, int k, float* a, int lda, const float* tau, float* work, int lwork,
                int* info);
void tnl_dorgqr(int m, int n, int k, double* a, int lda, const double* tau, double* work, int lwork,
                int* info);
// Q (or its transpose) times C, from the left ('L') or the right ('R').
void tnl_sormqr(char side, char trans, int m, int n, int k, const float* a, int lda,
                const float* tau, float* c, int ldc, float* work, int lwork, int* info);
void tnl_dormqr(char side, char trans, int m, int n, int k, const double* a, int lda,
                const double* tau, double* c, int ldc, double* work, int lwork, int* info);
// A triangular system with several right-hand sides.
void tnl_strtrs(char uplo, char trans, char diag, int n, int nrhs, const float* a, int lda,
                float* b, int ldb, int* info);
void tnl_dtrtrs(char uplo, char trans, char diag, int n, int nrhs, const double* a, int lda,
                double* b, int ldb, int* info);
// Singular value decomposition.
void tnl_sgesvd(char jobu, char jobvt, int m, int n, float* a, int lda, float* s, float* u, int ldu,
                float* vt, int ldvt, float* work, int lwork, int* info);
void tnl_dgesvd(char jobu, char jobvt, int m, int n, double* a, int lda, double* s, double* u,
                int ldu, double* vt, int ldvt, double* work, int lwork, int* info);
// Eigenvalues and eigenvectors of a symmetric matrix, divide and conquer.
void tnl_ssyevd(char jobz, char uplo, int n, float* a, int lda, float* w, float* work, int lwork,
                int* iwork, int liwork, int* info);
void tnl_dsyevd(char jobz, char uplo, int n, double* a, int lda, double* w, double* work, int lwork,
                int* iwork, int liwork, int* info);
// Eigenvalues and eigenvectors of a symmetric matrix.
void tnl_ssyev(char jobz, char uplo, int n, float* a, int lda, float* w, float* work, int lwork,
               int* info);
void tnl_dsyev(char jobz, char uplo, int n, double* a, int lda, double* w, double* work, int lwork,
               int* info);
