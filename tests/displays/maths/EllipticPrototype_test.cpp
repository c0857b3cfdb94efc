/*
 * Designs elliptic prototypes as rows of second-order factors and judges them by evaluating those
 * rows on the unit circle. A row [c, d] stands for 1 + c z^-1 + d z^-2, with the leading 1 implied
 * and one overall gain beside the rows. The helpers turn rows into a magnitude or into roots,
 * which are compared with reference designs or with the gains that were asked for. The band square
 * and the all-pass shift rewrite such rows in place, so their tests compare the new rows with the
 * old ones at the substituted variable.
 */
#include "displays/maths/EllipticPrototype.h"
#include "tests/displays/maths/MathsFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace
{
using Complex = std::complex<double>;

// x is the frequency as a fraction of the sample rate, so 0 is dc and 0.5 is half the rate. Rows
// act in series, so their quotients multiply onto the gain.
double rowsMagnitude(const CoefficientMatrix& num, const CoefficientMatrix& den, int rows, double gain, double x)
{
    const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * x);
    Complex h = gain;
    for (int i = 0; i < rows; ++i)
        h *= (1.0 + num.at(i, 0) * z1 + num.at(i, 1) * z1 * z1) / (1.0 + den.at(i, 0) * z1 + den.at(i, 1) * z1 * z1);
    return std::abs(h);
}

std::vector<Complex> roots(const CoefficientMatrix& m, int rows)
{
    std::vector<Complex> out;
    for (int i = 0; i < rows; ++i)
    {
        const double c = m.at(i, 0), d = m.at(i, 1);
        // A first-order row has the single root -c. The quadratic would add a second root at the
        // origin that belongs to no pole or zero of the design.
        if (d == 0.0)
        {
            out.emplace_back(-c, 0.0);
            continue;
        }
        // The square root is taken in complex arithmetic, because a negative discriminant would
        // give NaN with real numbers.
        const Complex s = std::sqrt(Complex(c * c - 4.0 * d, 0.0));
        out.push_back((-c + s) / 2.0);
        out.push_back((-c - s) / 2.0);
    }
    return out;
}

// Largest distance from each expected root to its nearest computed root.
double rootDistance(const std::vector<Complex>& ours, const nlohmann::json& expected)
{
    double worst = 0.0;
    // Each expected root looks for its nearest partner, so the order in which the rows list their
    // roots does not matter.
    for (const auto& e : expected)
    {
        const Complex r(e[0].get<double>(), e[1].get<double>());
        // The large start value survives if there are no computed roots, which makes the caller's
        // bound fail.
        double best = 1e9;
        for (const auto& o : ours)
            best = std::min(best, std::abs(o - r));
        worst = std::max(worst, best);
    }
    return worst;
}
}

TEST(EllipticPrototype, LowPassMatchesReferenceDesigns)
{
    for (const auto& c : loadMathsFixture("elliptic_lowpass.json")["cases"])
    {
        // Ripple and attenuation are positive decibel figures and become gains below 1 in the
        // call: 0.5 dB gives 0.944 and 60 dB gives 0.001.
        const double rp = c["ripple"], rs = c["attenuation"], w = c["w"];
        int32_t order = c["order"];
        double ratio = 0.0, gain = 0.0;
        CoefficientMatrix num, den;
        const int rows = designEllipticPrototype(1.0, std::pow(10.0, -rp / 20.0), std::pow(10.0, -rs / 20.0), 0.0, w,
                                                 order, ratio, gain, num, den);
        SCOPED_TRACE("ripple " + std::to_string(rp) + " attenuation " + std::to_string(rs) + " w " + std::to_string(w));
        if (c.contains("ellipord"))
        {
            EXPECT_EQ(order, c["ellipord"].get<int>());
        }
        // Conjugate pairs take one row each and an odd order adds a row for its real root: order 9
        // needs 5 rows, order 4 needs 2. This is an ASSERT because the checks below index the
        // matrices by rows.
        ASSERT_EQ(rows, (order + 1) / 2);
        EXPECT_EQ(num.rows(), rows);
        EXPECT_LT(rootDistance(roots(den, rows), c["poles"]), 1e-6);
        EXPECT_LT(rootDistance(roots(num, rows), c["zeros"]), 1e-6);
        const auto& xs = c["x"];
        const auto& mags = c["magnitude"];
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const double ref = mags[i], ours = rowsMagnitude(num, den, rows, gain, xs[i]);
            // The bound is relative down to a magnitude of 1e-3 and a fixed 1e-9 below that, since
            // a relative bound would shrink to nothing near a transmission zero.
            EXPECT_NEAR(ours, ref, 1e-6 * std::max(ref, 1e-3)) << "x = " << xs[i];
        }
        // The passband edge is exactly at the ripple bound.
        EXPECT_NEAR(dB(rowsMagnitude(num, den, rows, gain, w)), -rp, 1e-9);
    }
}

TEST(EllipticPrototype, OrderSearchWritesOrderAndReachedRatioBack)
{
    // Order 0 leaves the choice to the designer, which writes back order 9 and ratio 1.066434. The
    // stopband therefore starts at 0.1 * 1.066434, about 0.1066.
    int32_t order = 0;
    double ratio = 0.0, gain = 0.0;
    CoefficientMatrix num, den;
    // The edge gain 10^-0.025 is -0.5 dB and the stopband gain 1e-3 is -60 dB, the two limits
    // scanned below.
    const double gb = std::pow(10.0, -0.025), gs = 1e-3;
    ASSERT_EQ(designEllipticPrototype(1.0, gb, gs, 0.0, 0.1, order, ratio, gain, num, den), 5);
    EXPECT_EQ(order, 9);
    EXPECT_NEAR(ratio, 1.066434, 2e-6);
    for (double x = 0.0; x <= 0.1; x += 0.001)
        EXPECT_GE(dB(rowsMagnitude(num, den, 5, gain, x)), -0.5 - 1e-9) << x;
    // The offset of 1e-6 steps just past the stopband edge, so rounding in ratio cannot put the
    // first point inside the transition.
    for (double x = 0.1 * ratio + 1e-6; x < 0.5; x += 0.002)
        EXPECT_LE(dB(rowsMagnitude(num, den, 5, gain, x)), -60.0 + 1e-6) << x;

    // Fixed order 4: zeros on the unit circle, edge gain exactly GB.
    order = 4;
    // order and ratio are passed by reference and still hold the first design's results, so both
    // are set again.
    ratio = 0.0;
    ASSERT_EQ(designEllipticPrototype(1.0, gb, gs, 0.0, 0.1, order, ratio, gain, num, den), 2);
    // The last coefficient of a row is the product of its two roots, which is 1 for a conjugate
    // pair on the unit circle.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(num.at(i, 1), 1.0, 2e-8);
    EXPECT_NEAR(rowsMagnitude(num, den, 2, gain, 0.1), gb, 1e-12);
    EXPECT_NEAR(ratio, 2.2824, 1e-4);
}

// A shelf prototype: far gains 1 and G, edge gain GB; equal edge and far gains admit no design (not NaN).
TEST(EllipticPrototype, ShelfShapesHitTheirGainsAndDegenerateGainsAreRefused)
{
    // 12 dB is a gain of 3.981. The edge gain is 0.6 dB above unity and the other bound 0.6 dB
    // below G, at 11.4 dB.
    const double g = std::pow(10.0, 12.0 / 20.0);
    int32_t order = 4;
    double ratio = 0.0, gain = 0.0;
    CoefficientMatrix num, den;
    const int rows = designEllipticPrototype(1.0, std::pow(10.0, 0.6 / 20.0), std::pow(10.0, -0.6 / 20.0) * g, g,
                                             0.1, order, ratio, gain, num, den);
    ASSERT_EQ(rows, 2);
    EXPECT_NEAR(dB(rowsMagnitude(num, den, rows, gain, 0.1)), 0.6, 1e-9);
    EXPECT_NEAR(dB(rowsMagnitude(num, den, rows, gain, 0.0)), 0.6, 0.61); // within the passband ripple of 0 dB
    EXPECT_NEAR(dB(rowsMagnitude(num, den, rows, gain, 0.5)), 12.0, 0.61);

    order = 4;
    // The marker value 7 shows that a refused design returns 0 rows and leaves gain as it was.
    gain = 7.0;
    EXPECT_EQ(designEllipticPrototype(1.0, 1.0, g, g, 0.1, order, ratio, gain, num, den), 0);
    EXPECT_EQ(gain, 7.0);
}

TEST(EllipticPrototype, BandSquareAndAllpassShift)
{
    // A first-order row [c, 0] gives one [0, c] row; the row at the origin is dropped and the other side padded.
    CoefficientMatrix num(1, 2), den(1, 2);
    num.at(0, 0) = 0.5;
    den.at(0, 0) = -0.3;
    den.at(0, 1) = 0.4; // complex pair: two rows
    int32_t rows = 1;
    // Replacing z by z^2 turns a row into 1 + c z^-2 + d z^-4, which may need two second-order
    // rows. rows is updated from 1 to 2, and the unused numerator row [0, 0] is a factor of 1.
    applyBandSquare(num, den, rows);
    ASSERT_EQ(rows, 2);
    EXPECT_DOUBLE_EQ(num.at(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(num.at(0, 1), 0.5);
    EXPECT_EQ(num.at(1, 0), 0.0);
    EXPECT_EQ(num.at(1, 1), 0.0);
    // H(z^2): the squared denominator rows multiply to 1 - 0.3 z^-2 + 0.4 z^-4.
    for (double x : {0.03, 0.17, 0.31})
    {
        const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * x);
        const Complex prod = (1.0 + den.at(0, 0) * z1 + den.at(0, 1) * z1 * z1) *
                             (1.0 + den.at(1, 0) * z1 + den.at(1, 1) * z1 * z1);
        // Comparing the product makes the check independent of which of the two rows comes first.
        EXPECT_LT(std::abs(prod - (1.0 - 0.3 * z1 * z1 + 0.4 * std::pow(z1, 4))), 1e-13);
    }

    // The all-pass substitution keeps the response at the mapped frequency: H'(e^jw') = H(e^jw).
    CoefficientMatrix n2(2, 2), d2(2, 2);
    n2.at(0, 0) = 0.2, n2.at(0, 1) = 0.9, n2.at(1, 0) = -0.4;
    d2.at(0, 0) = -0.5, d2.at(0, 1) = 0.6, d2.at(1, 0) = 0.3;
    // applyAllpassShift overwrites the matrices and the gain, so the originals are copied first;
    // the comparison below likewise uses the literal 1.5 for the old gain.
    const CoefficientMatrix n0 = n2, d0 = d2;
    double gain = 1.5;
    const double alpha = 0.37;
    applyAllpassShift(n2, d2, gain, 2, alpha);
    for (double x : {0.05, 0.2, 0.4})
    {
        const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * x);
        // For a real alpha between -1 and 1 this quotient has magnitude 1 whenever z1 does, so a
        // frequency maps to another frequency. The ends stay fixed: 1 maps to 1 and -1 to -1.
        const Complex mapped = (z1 + alpha) / (1.0 + alpha * z1);
        const auto eval = [](const CoefficientMatrix& n, const CoefficientMatrix& d, double g, Complex v) {
            Complex h = g;
            for (int i = 0; i < 2; ++i)
                h *= (1.0 + n.at(i, 0) * v + n.at(i, 1) * v * v) / (1.0 + d.at(i, 0) * v + d.at(i, 1) * v * v);
            return h;
        };
        EXPECT_LT(std::abs(eval(n2, d2, gain, z1) - eval(n0, d0, 1.5, mapped)), 1e-12) << x;
    }
}

TEST(CoefficientMatrix, ResizeMoveAndNegativeCounts)
{
    CoefficientMatrix m(2, 2);
    m.at(1, 1) = 3.0;
    // Growing keeps the existing entries in place and fills the new row with zeros.
    m.resize(3, 2);
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.at(1, 1), 3.0);
    EXPECT_EQ(m.at(2, 0), 0.0);
    CoefficientMatrix other;
    // The moved-from matrix must report 0 rows, so that its count does not describe storage it has
    // given away.
    other = std::move(m);
    EXPECT_EQ(other.rows(), 3);
    EXPECT_EQ(m.rows(), 0);
    // Converted to an unsigned size, a negative count would become enormous, so both the
    // constructor and resize must reject it.
    EXPECT_THROW(CoefficientMatrix(-1, 2), std::length_error);
    EXPECT_THROW(other.resize(2, -2), std::length_error);
}
