/*
 * Designs an elliptic filter directly as digital second-order rows and moves it along the
 * frequency axis. The design turns the gains into a modulus k1, solves for the modulus k that the
 * order allows, places poles and zeros in the s plane, maps them to z and scales the gain at the
 * edge. For band filters the caller then runs applyBandSquare and after it applyAllpassShift,
 * passing on the row count that squaring changed. A row [0, 0] equals 1 when written in z^-1,
 * which is why such rows can be dropped or padded freely.
 */
#include "displays/maths/EllipticPrototype.h"

#include "displays/maths/EllipticFunctions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double pi = std::numbers::pi;
constexpr double tiny = 1.65436e-24;

// Bilinear image z = (1 + s) / (1 - s) of s = sigma + j omega, as the row [-2 Re z, |z|^2].
void bilinearRow(double sigma, double omega, double& c1, double& c2) noexcept
{
    // q is |1 - s|^2. For s = j it is 2, re is 0 and im is 1, giving the row [0, 1]: the imaginary
    // axis lands on the unit circle.
    const double q = (sigma - 1.0) * (sigma - 1.0) + omega * omega;
    const double re = -(sigma * sigma + omega * omega - 1.0) / q;
    const double im = 2.0 * omega / q;
    c1 = -2.0 * re;
    c2 = re * re + im * im;
}

double rowMagnitudeSquared(double c1, double c2, double phi) noexcept
{
    // Evaluates 1 + c1 z^-1 + c2 z^-2, whose magnitude on the unit circle equals that of z^2 + c1
    // z + c2. The sign of im is lost in the square.
    const double re = 1.0 + c1 * std::cos(phi) + c2 * std::cos(2.0 * phi);
    const double im = c1 * std::sin(phi) + c2 * std::sin(2.0 * phi);
    return re * re + im * im;
}

bool allFinite(const CoefficientMatrix& m) noexcept
{
    const double* v = m.data();
    return std::all_of(v, v + static_cast<size_t>(m.rows()) * static_cast<size_t>(m.columns()),
                       [](double x) { return std::isfinite(x); });
}
}

int32_t designEllipticPrototype(double g0, double gainB, double gainS, double gainFar, double w, int32_t& order,
                                double& ratio, double& gain, CoefficientMatrix& numerator,
                                CoefficientMatrix& denominator)
{
    const double theta = pi * w;
    // The bilinear map sends the digital edge w to the analogue frequency tan(pi w), so f scales
    // every pole and zero below.
    const double f = std::tan(theta);

    const double g0s = g0 * g0, gbs = gainB * gainB, gss = gainS * gainS, gs = gainFar * gainFar;
    const double r = (gbs - gs) * (g0s - gbs);
    const double root = r >= 0.0 ? 2.0 * std::sqrt(r) : 0.0;
    const double s = g0s - gs;
    const double u = gs + g0s - 2.0 * gbs;
    // The two candidates are reciprocals, so one lies within [-1, 1]. With g0 = 1, gainFar = 0 and
    // gainB^2 = 0.8 they are -1/3 and -3. When g0 is below gainFar, s is negative and the second
    // one is taken.
    double h = (s - root) / u;
    if (h > 1.0 || h < -1.0)
        h = (s + root) / u;

    const double m = (h * (g0 + gainFar) - (g0 - gainFar)) / ((g0 + gainFar) - h * (g0 - gainFar));
    const double l = h * h + 1.0;
    const double o = m * m + 1.0;

    // An x out of range is pulled to 0.999 or -0.999. The first gives k1 of about 44.7, which is
    // rejected below; the second gives about 0.022 and goes on.
    double x = l * (gss - gbs) / (2.0 * (h * gss - l * gbs * m / o));
    if (x > 1.0 || x < -1.0)
        x = x > 0.0 ? 0.999 : -0.999;

    // Equals sqrt((1 + x) / (1 - x)), so x = -0.6 gives 0.5. The tests that follow are written
    // negated so that a NaN from any earlier division also ends in 0.
    const double k1 = 1.0 / std::tan(std::acos(x) / 2.0);
    // k1 near 0 (an edge gain equal to a far gain) makes K(k1') infinite: no design either.
    if (!(k1 <= 1.0) || !(k1 > 0.0))
        return 0;
    const double k1p = std::sqrt(1.0 - k1 * k1);
    if (!(k1p < 1.0))
        return 0;
    const double bigK1 = ellipK(k1);
    const double bigK1p = ellipK(k1p);

    // With gainFar = 0, m is -1 and the quotient would divide by zero; its limit is the full
    // quarter period, which puts the zeros on the unit circle.
    double a = std::abs(m + 1.0) > tiny ? ellipArcSc(k1p, (m - 1.0) / (m + 1.0)) : bigK1p;
    // For h strictly between -1 and 1 the argument is negative, so b is too. That makes sigma of
    // the denominator rows negative and keeps the poles inside the unit circle.
    double b = std::abs(h + 1.0) > tiny ? ellipArcSc(k1p, (h - 1.0) / (h + 1.0)) : bigK1p;

    if (order == 0)
    {
        if (ratio < 1.0)
            ratio = 1.1;
        // q is the modulus wanted from the requested edge ratio. The order is rounded up, so the
        // ratio reached is normally no wider than the one asked for.
        const double q = f / std::tan(ratio * pi * w);
        const double n = std::ceil(ellipK(q) * bigK1p / (ellipK(std::sqrt(1.0 - q * q)) * bigK1));
        if (!(n >= 1.0 && n < 1000.0))
            return 0;
        order = static_cast<int32_t>(n);
    }
    const int32_t n = order;
    if (n <= 0)
        return 0;
    // An odd order needs one first-order row at the end: order 5 gives 3 rows, order 4 gives 2.
    const int32_t rows = (n + 1) / 2;

    double bigK = 0.0, k = 0.0;
    // The order ties the two moduli together by K'/K = K1' / (n K1); this solves that for k.
    modulusFromNome(bigK1p / (n * bigK1), bigK, k);
    double kp = 0.0;
    if (k * k < 1.0)
        kp = std::sqrt(1.0 - k * k);
    else
        k = 1.0;
    const double bigKp = ellipK(kp);
    const double newRatio = std::atan(f / k) / theta;
    // a and b were measured against the quarter period of k1p; rescaling keeps them at the same
    // fraction of the one for kp.
    a *= bigKp / bigK1p;
    b *= bigKp / bigK1p;

    // Built in locals, so a return of 0 leaves the caller's matrices and gain alone. order and
    // ratio may already have been written by then.
    CoefficientMatrix num(rows, 2);
    CoefficientMatrix den(rows, 2);

    double sa, ca, da, sb, cb, db;
    jacobiSnCnDn(a, kp, sa, ca, da);
    jacobiSnCnDn(b, kp, sb, cb, db);
    const bool odd = (n % 2) != 0;
    const int32_t secondOrderRows = odd ? rows - 1 : rows;
    for (int32_t j = 0; j < secondOrderRows; ++j)
    {
        // Spreads the rows over the quarter period: K/4 and 3K/4 for n = 4, 2K/5 and 4K/5 for n =
        // 5, whose real root is handled after the loop.
        const double uj = odd ? 2.0 * (j + 1) * bigK / n : (2.0 * j + 1.0) * bigK / n;
        double su, cu, du;
        jacobiSnCnDn(uj, k, su, cu, du);
        const auto place = [&](CoefficientMatrix& target, double sv, double cv, double dv) {
            const double d = k * k * sv * sv * su * su + cv * cv;
            const double sigma = f * sv * cv * cu * du / d;
            const double omega = f * su * dv / d;
            bilinearRow(sigma, omega, target.at(j, 0), target.at(j, 1));
        };
        place(den, sb, cb, db);
        place(num, sa, ca, da);
    }
    if (odd)
    {
        const auto firstOrder = [&](CoefficientMatrix& target, double sv, double cv) {
            const double sigma = f * sv * cv / (cv * cv);
            // This is (sigma + 1) / (sigma - 1), minus the image of a real root. sigma = -0.5
            // gives -1/3, a root at z = 1/3; a very large sigma tends to 1, a root at z = -1.
            target.at(rows - 1, 0) = (sigma * sigma - 1.0) / ((sigma - 1.0) * (sigma - 1.0));
            target.at(rows - 1, 1) = 0.0;
        };
        firstOrder(den, sb, cb);
        firstOrder(num, sa, ca);
    }

    // Scale so that the response at the passband edge is gainB.
    const double phi = 2.0 * theta;
    double p = 1.0;
    for (int32_t j = 0; j < rows; ++j)
        p *= rowMagnitudeSquared(den.at(j, 0), den.at(j, 1), phi) / rowMagnitudeSquared(num.at(j, 0), num.at(j, 1), phi);
    const double newGain = gainB * std::sqrt(p);

    if (!std::isfinite(newGain) || !allFinite(num) || !allFinite(den))
        return 0;

    numerator = std::move(num);
    denominator = std::move(den);
    gain = newGain;
    ratio = newRatio;
    return rows;
}

void applyAllpassShift(CoefficientMatrix& numerator, CoefficientMatrix& denominator, double& gain, int32_t rows,
                       double alpha)
{
    const double a2 = alpha * alpha;
    for (int32_t i = 0; i < rows; ++i)
    {
        double& c = numerator.at(i, 0);
        double& d = numerator.at(i, 1);
        double& p = denominator.at(i, 0);
        double& q = denominator.at(i, 1);
        // Numerator and denominator must use the same form, because the common factor (1 + alpha
        // z^-1) cancels only when both carry the same power of it. A padded [0, 0] beside a
        // second-order row thus becomes [2 alpha, alpha^2].
        if (d != 0.0 || q != 0.0)
        {
            const double ln = d * a2 + 1.0 + c * alpha;
            // Held back in c1 because the new d still needs the old c. Dividing by ln restores the
            // leading 1, and the gain takes up the factor.
            const double c1 = ((d + 1.0) * 2.0 * alpha + (a2 + 1.0) * c) / ln;
            d = (d + a2 + c * alpha) / ln;
            c = c1;
            gain *= ln;
            const double ld = q * a2 + 1.0 + p * alpha;
            const double p1 = ((q + 1.0) * 2.0 * alpha + (a2 + 1.0) * p) / ld;
            q = (q + a2 + p * alpha) / ld;
            p = p1;
            gain /= ld;
        }
        else
        {
            const double ln = c * alpha + 1.0;
            c = (c + alpha) / ln;
            gain *= ln;
            const double ld = p * alpha + 1.0;
            p = (p + alpha) / ld;
            gain /= ld;
        }
    }
}

namespace
{
// z -> z^2 of one matrix: the kept rows in order and the number dropped at the origin.
std::vector<double> squareRows(const CoefficientMatrix& m, int32_t rows, int32_t& dropped)
{
    std::vector<double> out;
    out.reserve(static_cast<size_t>(rows) * 4);
    dropped = 0;
    const auto keep = [&](double c1, double c2) {
        if (c1 == 0.0 && c2 == 0.0)
            ++dropped;
        else
        {
            out.push_back(c1);
            out.push_back(c2);
        }
    };
    for (int32_t i = 0; i < rows; ++i)
    {
        const double c = m.at(i, 0);
        const double d = m.at(i, 1);
        // Each root r of a row becomes the pair of its square roots. A complex pair gives two
        // complex rows with opposite real parts, a real root the single row [0, -r].
        const double delta = c * c - 4.0 * d;
        if (delta < 0.0)
        {
            const double im = std::sqrt(-delta) / 2.0;
            const double rho = std::pow((c / 2.0) * (c / 2.0) + im * im, 0.25);
            const double angle = std::atan2(im, -c / 2.0);
            const double t = rho * std::cos(angle / 2.0);
            const double v = rho * std::sin(angle / 2.0);
            keep(-2.0 * t, t * t + v * v);
            keep(2.0 * t, t * t + v * v);
        }
        else
        {
            const double sq = std::sqrt(delta);
            // The first-order row [-0.5, 0] has roots 0.5 and 0: the first is kept as [0, -0.5],
            // the second is dropped.
            keep(0.0, -((sq - c) / 2.0));
            keep(0.0, -((-c - sq) / 2.0));
        }
    }
    return out;
}
}

void applyBandSquare(CoefficientMatrix& numerator, CoefficientMatrix& denominator, int32_t& rows)
{
    if (rows <= 0)
        return;
    int32_t droppedNum = 0, droppedDen = 0;
    auto num = squareRows(numerator, rows, droppedNum);
    auto den = squareRows(denominator, rows, droppedDen);
    // The side that dropped fewer rows sets the count, so the resizes below only pad. An order 3
    // design has 2 rows, each side drops at least one of 4, and at most 3 remain.
    const int32_t count = 2 * rows - std::min(droppedNum, droppedDen);
    num.resize(static_cast<size_t>(count) * 2, 0.0);
    den.resize(static_cast<size_t>(count) * 2, 0.0);
    CoefficientMatrix newNum(count, 2);
    CoefficientMatrix newDen(count, 2);
    for (int32_t i = 0; i < count; ++i)
    {
        newNum.at(i, 0) = num[static_cast<size_t>(2 * i)];
        newNum.at(i, 1) = num[static_cast<size_t>(2 * i + 1)];
        newDen.at(i, 0) = den[static_cast<size_t>(2 * i)];
        newDen.at(i, 1) = den[static_cast<size_t>(2 * i + 1)];
    }
    numerator = std::move(newNum);
    denominator = std::move(newDen);
    rows = count;
}
