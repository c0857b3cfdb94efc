#pragma once

// Complete and incomplete elliptic integrals, Jacobi functions and the modulus from a nome ratio, for the elliptic
// filter designs. All functions run on any thread; the AGM tables are per thread, so calls on different threads do
// not interfere.

// Complete elliptic integral of the first kind K(k) (polynomial approximation, error below 2e-8); k is the modulus.
double ellipK(double k) noexcept;

// Number of AGM table entries (the tables of the calling thread).
inline constexpr int agmTableSize = 1000;

// Fills the calling thread's tables a[], b[], c[] with the arithmetic-geometric mean sequence from (a0, b0, c0);
// returns the first index n with c[n] < 1e-15 (|a[n]| + |b[n]|), or 999 without convergence. Never fails.
int agmTables(double a0, double b0, double c0) noexcept;

// The calling thread's tables as last filled by agmTables.
const double* agmTableA() noexcept;
const double* agmTableB() noexcept;
const double* agmTableC() noexcept;

// Jacobi elliptic functions sn, cn, dn of argument u and modulus k (descending Landen / AGM).
void jacobiSnCnDn(double u, double k, double& sn, double& cn, double& dn) noexcept;

// Incomplete elliptic integral of the first kind F(phi | alpha), alpha the modular angle (m = sin^2 alpha).
double ellipF(double phi, double alpha) noexcept;

// The argument u with sc(u, k) = x.
double ellipArcSc(double k, double x) noexcept;

// From the ratio x = K'/K: the complete integral K and the modulus k (theta-function series).
void modulusFromNome(double x, double& K, double& k) noexcept;

// base^n for integer n (negative n as the reciprocal).
double intPow(double base, int n) noexcept;
