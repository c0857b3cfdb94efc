/*
 * Evaluates elliptic integrals and functions, mostly through the arithmetic-geometric mean, with a
 * polynomial for K and theta series for the modulus. agmTables fills the calling thread's tables;
 * jacobiSnCnDn and ellipF refill them at their start, so the tables hold the latest sequence only
 * and pointers taken from the accessors see it change.
 */
#include "displays/maths/EllipticFunctions.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double pi = std::numbers::pi;

struct AgmStorage
{
    double a[agmTableSize];
    double b[agmTableSize];
    double c[agmTableSize];
};

// Fixed per-thread storage: cannot fail to allocate and is not shared between threads.
AgmStorage& agmStorage() noexcept
{
    thread_local AgmStorage storage{};
    return storage;
}
}

double ellipK(double k) noexcept
{
    // At k = 0, m1 is 1, the log vanishes and a sums to pi/2; as k nears 1 the log term grows
    // without bound.
    const double m1 = 1.0 - k * k;
    const double a = (((0.01451196212 * m1 + 0.03742563713) * m1 + 0.03590092383) * m1 + 0.09666344259) * m1
                   + 1.38629436112;
    const double b = (((0.00441787012 * m1 + 0.03328355346) * m1 + 0.06880248576) * m1 + 0.12498593597) * m1 + 0.5;
    return a + std::log(1.0 / m1) * b;
}

int agmTables(double a0, double b0, double c0) noexcept
{
    auto& t = agmStorage();
    t.a[0] = a0;
    t.b[0] = b0;
    t.c[0] = c0;
    for (int i = 1; i < agmTableSize; ++i)
    {
        t.a[i] = (t.a[i - 1] + t.b[i - 1]) / 2.0;
        t.b[i] = std::sqrt(t.a[i - 1] * t.b[i - 1]);
        t.c[i] = (t.a[i - 1] - t.b[i - 1]) / 2.0;
        // With b0 = 0 every b stays 0 and c[i] equals a[i], so this test never passes and the last
        // index is returned.
        if (t.c[i] < 1e-15 * (std::abs(t.a[i]) + std::abs(t.b[i])))
            return i;
    }
    return agmTableSize - 1;
}

const double* agmTableA() noexcept { return agmStorage().a; }
const double* agmTableB() noexcept { return agmStorage().b; }
const double* agmTableC() noexcept { return agmStorage().c; }

void jacobiSnCnDn(double u, double k, double& sn, double& cn, double& dn) noexcept
{
    const int n = agmTables(1.0, std::sqrt(1.0 - k * k), k);
    const auto& t = agmStorage();
    // Starts at 2^n a[n] u and works back to the amplitude phi_0. With k = 0, n is 1 and phi goes
    // from 2u to u, so sn = sin u.
    double phi = std::ldexp(t.a[n] * u, n);
    double before = phi;
    for (int i = n; i >= 1; --i)
    {
        before = phi;
        phi = (phi + std::asin(t.c[i] / t.a[i] * std::sin(phi))) / 2.0;
    }
    sn = std::sin(phi);
    cn = std::cos(phi);
    // The quotient cos(phi_0) / cos(phi_1 - phi_0) nears 0/0 where cn vanishes, so dn^2 = 1 - k^2
    // sn^2 is used there.
    dn = cn * cn < 1e-12 ? std::sqrt(1.0 - k * k * sn * sn) : cn / std::cos(before - phi);
}

double ellipF(double phi, double alpha) noexcept
{
    const int n = agmTables(1.0, std::cos(alpha), std::sin(alpha));
    const auto& t = agmStorage();
    for (int i = 0; i < n; ++i)
    {
        // Landen step phi' = phi + atan(b/a tan phi), on the branch that keeps phi' near 2 phi: the whole turns of
        // phi are added once more, which holds for any phi (also beyond pi and below 0).
        const double step = std::atan(std::sin(phi) * t.b[i] / (std::cos(phi) * t.a[i]));
        phi = phi + step + pi * std::round(phi / pi);
    }
    return phi / std::ldexp(t.a[n], n);
}

double ellipArcSc(double k, double x) noexcept
{
    // sc is the tangent of the amplitude, hence atan; the second angle is the one whose sine is
    // |k|. sc is odd in u, so the sign is put back afterwards.
    const double value = ellipF(std::atan(std::abs(x)), std::acos(std::sqrt(1.0 - k * k)));
    return x < 0.0 ? -value : value;
}

void modulusFromNome(double x, double& K, double& k) noexcept
{
    const double q = std::exp(-pi * std::abs(x));
    double theta3 = 0.0;
    double theta2 = 0.0;
    // The series converge long before the cap; it only stops a NaN or q = 1 from looping for ever.
    for (int n = 1; n < 4096; ++n)
    {
        const double qn = intPow(q, n);
        if (qn <= 1.28622e-12)
            break;
        const double term = intPow(q, n * n);
        if (term <= 1.65436e-24)
            break;
        theta3 += term;
        theta2 += term * qn;
    }
    // K is pi/2 times theta3 squared. For x = 1, q is about 0.0432, K about 1.8541 and k about
    // 0.7071.
    K = pi / 2.0 * (1.0 + 2.0 * theta3) * (1.0 + 2.0 * theta3);
    const double root = 2.0 * std::pow(q, 0.25) * (1.0 + theta2);
    k = root * root * pi / (2.0 * K);
}

double intPow(double base, int n) noexcept
{
    if (n < 0)
        return 1.0 / intPow(base, -n);
    switch (n)
    {
    case 0: return 1.0;
    case 1: return base;
    case 2: return base * base;
    case 3: return base * base * base;
    default: break;
    }
    double result = 1.0;
    // square runs through base, base^2, base^4 and so on; n = 13 (binary 1101) multiplies base,
    // base^4 and base^8.
    double square = base;
    for (unsigned bits = static_cast<unsigned>(n); bits != 0; bits >>= 1)
    {
        if (bits & 1u)
            result *= square;
        square *= square;
    }
    return result;
}
