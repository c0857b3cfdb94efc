/*
 * Turns a section's coefficients into a two-state realisation of eight numbers: r[0] to r[2] hold
 * the state matrix with r[1] on both diagonal places, then come two inputs, two outputs and the
 * direct gain b0. formSection handles complex poles itself and passes real ones to formReal;
 * formNormal is a separate choice with a rotation-like matrix. Each ends in scale, whose result is
 * returned, except for formNormal's pure-gain case.
 */
#include "displays/maths/SectionRealisations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double tiny = 1.65436e-24;

// r[3], r[4] inputs and r[5], r[6] outputs (zero-based r1..r8).
int32_t scale(double& in1, double& in2, double& out1, double& out2) noexcept
{
    int32_t steps = 0;
    // Each step leaves the products in1 * out1 and in2 * out2 unchanged, so the response is too.
    // Outputs 3 and 1 become 12 and 4 in two steps, and 2 is returned.
    while (steps < 4 && std::abs(out1) < 8.0 && std::abs(out2) < 8.0)
    {
        out1 *= 2.0;
        out2 *= 2.0;
        in1 *= 0.5;
        in2 *= 0.5;
        ++steps;
    }
    return 4 - steps;
}

int32_t store(FilterSection& s, double r1, double r2, double r3, double in1, double in2, double out1, double out2)
{
    const int32_t shift = scale(in1, in2, out1, out2);
    double* r = s.realisation;
    r[0] = r1;
    r[1] = r2;
    r[2] = r3;
    r[3] = in1;
    r[4] = in2;
    r[5] = out1;
    r[6] = out2;
    r[7] = s.b0;
    return shift;
}
}

int32_t formSection(FilterSection& s)
{
    const double a1 = s.a1, a2 = s.a2, b0 = s.b0;
    // What remains of b1 once the direct path b0 is taken out. It is kept at least 0.000001 from
    // zero, with its sign, because beta divides by it.
    double e = s.b1 - a1 * b0;
    if (std::abs(e) < 0.000001)
        e = e < 0.0 ? -0.000001 : 0.000001;
    const double beta = (s.b2 - a2 * b0) / e;
    const double h = a1 * a1 / 4.0 - a2;
    if (h >= 0.0)
        return formReal(s);
    // Equals (beta - a1 / 2)^2 - h, which is positive here because h is negative, so the root is
    // real.
    const double f = (beta - a1) * beta + a2;
    const double g = std::sqrt(f);
    const double l = a2 + 1.0;
    const double m = (l * l - a1 * a1) * (a2 - 1.0);
    const double r = std::sqrt(m / (2.0 * a1 * (beta - g) - ((beta - g) * (beta - g) + 1.0) * l));
    const double t = std::sqrt(m / (2.0 * a1 * (g + beta) - ((g + beta) * (g + beta) + 1.0) * l));
    const double u = std::sqrt((t * t + a2 - 1.0) * h / (r * r + a2 - 1.0));
    // In both branches r[0] * r[2] = h, which preserves the poles, and each state carries half of
    // e.
    if (e >= 0.0)
        return store(s, u, -a1 / 2.0, h / u, r, t, e / (2.0 * r), e / (2.0 * t));
    return store(s, -h / u, -a1 / 2.0, -u, -t, r, -e / (2.0 * t), e / (2.0 * r));
}

int32_t formNormal(FilterSection& s)
{
    const double a1 = s.a1, a2 = s.a2, b0 = s.b0;
    const double d = s.b1 - a1 * b0;
    // Nothing to divide by: the section becomes the plain gain b0, and 4 is what scale returns
    // after no doubling.
    if (std::abs(d) < tiny)
    {
        std::fill(s.realisation, s.realisation + 7, 0.0);
        s.realisation[7] = b0;
        return 4;
    }
    const double h = -a1 / 2.0;
    // For a1 = -1 and a2 = 0.5, h and e are both 0.5. The 0.01 stands in when the poles are real,
    // since sv divides by e.
    const double e = a2 - h * h <= 0.0 ? 0.01 : std::sqrt(a2 - h * h);
    const double t = std::sqrt((a2 + 1.0) * (a2 + 1.0) - a1 * a1);
    // The clamp keeps f and g above zero for a2 below 1; tv divides by f.
    const double u = std::clamp(a1 * e / t, -0.99, 0.99);
    const double f = std::sqrt((u + 1.0) * (1.0 - a2));
    const double g = std::sqrt((1.0 - u) * (1.0 - a2));
    const double sv = ((g * e - f * h) * d - f * (s.b2 - a2 * b0)) / (2.0 * e * (1.0 - a2));
    const double tv = (d - sv * g) / f;
    return store(s, -e, h, e, f, g, tv, sv);
}

int32_t formReal(FilterSection& s)
{
    const double a1 = s.a1, a2 = s.a2, b0 = s.b0;
    double c, a12, a21, e, ff, gg;
    // With b2 and a2 both zero the section is first order: the else branch uncouples the states
    // and uses only the second, with its pole at -a1.
    if (s.b2 != 0.0 || a2 != 0.0)
    {
        c = -a1 / 2.0;
        const double l = 1.0 - (3.0 - a2) * c * c / (a2 + 1.0);
        if (l < 0.0)
            std::printf("formReal: disc for a12 < 0, = %g, b1 = %g, b2 = %g\n", l, a1, a2);
        a12 = std::sqrt(l);
        a21 = (c * c - a2) / a12;
        const double m = (1.0 - (c * c - a2) / (a12 * a12)) * (1.0 - a2);
        if (m < 0.0)
            std::printf("formReal: disc for b2 < 0, = %g, b1 = %g, b2 = %g, a12 = %g, a21 = %g\n", m, a1, a2, a12,
                        a21);
        e = std::sqrt(m);
        ff = (s.b1 - a1 * b0) / e;
        gg = (s.b2 - a2 * b0 + ff * e * c) / (e * a12);
    }
    else
    {
        e = std::sqrt(1.0 - a1 * a1);
        gg = 0.0;
        ff = (s.b1 - a1 * b0) / e;
        a12 = 0.0;
        a21 = 0.0;
        c = -a1;
    }
    double zero = 0.0;
    double outG = -gg;
    const int32_t shift = scale(zero, e, outG, ff);
    double* r = s.realisation;
    r[0] = -a21;
    r[1] = c;
    r[2] = -a12;
    r[3] = zero;
    r[4] = e;
    r[5] = outG;
    r[6] = ff;
    r[7] = b0;
    return shift;
}
