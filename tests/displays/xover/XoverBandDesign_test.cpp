#include "displays/xover/XoverBandDesign.h"

#include "XoverReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void expectSection(const XoverSection& s, const double (&ref)[5], double f)
{
    const float got[5] = { s.b0, s.b1, s.b2, s.a1, s.a2 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(got[i], ref[i], 2e-7 * std::max(1.0, std::abs(ref[i]))) << "f " << f << " coefficient " << i;
}

TEST(XoverBandDesign, ButterworthPairMatchesReference)
{
    for (const auto& pair : xoverref::kPairs)
    {
        const ButterworthPair p = designButterworthPair(pair.f, 44100.0);
        expectSection(p.lowPass, pair.low, pair.f);
        expectSection(p.highPass, pair.high, pair.f);
    }
}

TEST(XoverBandDesign, BandMagnitudesMatchReference)
{
    for (const auto& ref : xoverref::kBands)
    {
        XoverSectionSet set;
        designCrossoverBand({ ref.kind, ref.lower, ref.upper, 44100.0 }, set);
        EXPECT_EQ(set.count, ref.kind == 1 ? 4 : 2);
        for (int i = 0; i < 9; ++i)
        {
            const double expected = ref.magnitude[i];
            const double got = cascadeMagnitude(set, xoverref::kProbes[i] / 44100.0);
            // Float coefficients: about 1e-4 relative near the edges, the deep stop band in absolute terms.
            EXPECT_NEAR(got, expected, 2e-4 * expected + 2e-6)
                << "kind " << ref.kind << " at " << xoverref::kProbes[i] << " Hz";
        }
    }
}

TEST(XoverBandDesign, EdgesAreLimited)
{
    // Below 20 Hz and above 0.475 fs the design uses the limits.
    XoverSectionSet limited, reference;
    designCrossoverBand({ 1, 0.0, 30000.0, 44100.0 }, limited);
    designCrossoverBand({ 1, 20.0, 0.95 * 22050.0, 44100.0 }, reference);
    for (double f : { 10.0, 20.0, 1000.0, 20000.0 })
        EXPECT_DOUBLE_EQ(cascadeMagnitude(limited, f / 44100.0), cascadeMagnitude(reference, f / 44100.0));
    // Low and high band of one edge add up to -6 dB each at the edge and sum to an all-pass in power terms.
    XoverSectionSet low, high;
    designCrossoverBand({ 0, 0.0, 1000.0, 44100.0 }, low);
    designCrossoverBand({ 2, 1000.0, 22050.0, 44100.0 }, high);
    EXPECT_NEAR(cascadeMagnitude(low, 1000.0 / 44100.0), 0.5, 1e-6);
    EXPECT_NEAR(std::abs(cascadeResponse(low, 300.0 / 44100.0) + cascadeResponse(high, 300.0 / 44100.0)), 1.0, 1e-5);
    // An unknown kind is a pass-through.
    XoverSectionSet none;
    designCrossoverBand({ 7, 100.0, 1000.0, 44100.0 }, none);
    EXPECT_EQ(none.count, 0);
    EXPECT_DOUBLE_EQ(cascadeMagnitude(none, 0.1), 1.0);
}
}
