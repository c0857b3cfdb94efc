/*
 * Checks the combined response of a list of second-order bands and the response of a single FIR
 * band. Section responses are multiplied over the bands, which can be given as a range or as a
 * count with an accessor. Records designed here go through their design function first, since the
 * response functions read the stored coefficients or taps. Frequencies passed to the response
 * functions are fractions of the sample rate.
 */
#include "displays/maths/EqBandResponse.h"
#include "displays/maths/SectionDesigns.h"
#include "tests/displays/maths/MathsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

TEST(EqBandResponse, ProductOfEnabledBandsMatchesReference)
{
    const auto fx = loadMathsFixture("section_response.json");
    std::vector<VekSectionRecord> bands;
    for (const auto& s : fx["sections"])
    {
        VekSectionRecord r;
        r.enabled = s["enabled"];
        r.numeratorCount = 3;
        r.denominatorCount = 2;
        r.b0 = s["b"][0], r.b1 = s["b"][1], r.b2 = s["b"][2];
        // The fixture's a[0] is skipped because the record has no field for it; the denominator's
        // leading coefficient is 1.
        r.a1 = s["a"][1], r.a2 = s["a"][2];
        bands.push_back(r);
    }
    bands.emplace_back(); // a never-designed record contributes 1
    // Enabling the record makes its factor of 1 come from the default contents and not from the
    // disabled flag.
    bands.back().enabled = 1;
    const auto& xs = fx["x"];
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const std::complex<double> ref(fx["response"][i][0].get<double>(), fx["response"][i][1].get<double>());
        const auto h = bandResponse(xs[i], bands);
        EXPECT_LT(std::abs(h - ref), 1e-12 * std::max(1.0, std::abs(ref))) << "x " << xs[i];
    }
    // The same through an accessor over owned records, as the display holds them.
    std::vector<std::unique_ptr<VekSectionRecord>> owned;
    for (const auto& b : bands)
        owned.push_back(std::make_unique<VekSectionRecord>(b));
    const auto h = bandResponse(0.1, static_cast<int32_t>(owned.size()),
                                [&](int32_t i) -> const VekSectionRecord& { return *owned[static_cast<size_t>(i)]; });
    // Exact equality is expected because both calls work on equal records in the same order.
    EXPECT_EQ(h, bandResponse(0.1, bands));
}

TEST(EqBandResponse, LowPassAtAQuarterAndFlatDisabledBands)
{
    VekSectionRecord lp;
    lp.kind = 3;
    // 11025 Hz is a quarter of 44100 Hz, so the cutoff lies at x = 0.25, where a Butterworth
    // low-pass has magnitude sqrt(0.5), about -3 dB.
    lp.frequency = 11025.0;
    lp.enabled = 1;
    designVekSection(lp);
    const VekSectionRecord one[] = {lp};
    EXPECT_NEAR(bandMagnitude(0.25, one), std::sqrt(0.5), 1e-12);

    VekSectionRecord off = lp;
    off.enabled = 0;
    // off starts as a copy of the designed low-pass, so it is designed again after the flag is
    // cleared.
    designVekSection(off);
    const VekSectionRecord disabled[] = {off};
    for (double x : {0.0, 0.1, 0.25, 0.5})
        EXPECT_EQ(bandMagnitude(x, disabled), 1.0) << x;
}

TEST(EqBandResponse, FirBandMatchesReferenceTaps)
{
    const auto fx = loadMathsFixture("fir_band.json");
    for (const auto& c : fx["cases"])
    {
        FirBandRecord band;
        band.tapCount = 99;
        band.frequency = c["frequency"];
        band.bandwidth = c["bandwidth"];
        band.shape = c["shape"];
        designFirBandRecord(band);
        ASSERT_EQ(band.taps.size(), 99u);
        const auto& taps = c["taps"];
        for (size_t i = 0; i < 99; ++i)
        {
            // The ASSERT leaves the test at the first tap that is not finite, before any response
            // is computed from it.
            ASSERT_TRUE(std::isfinite(band.taps[i])) << c["frequency"] << " tap " << i;
            EXPECT_NEAR(band.taps[i], taps[i].get<double>(), 2e-7) << c["frequency"] << " tap " << i;
        }
        const auto& xs = c["x"];
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(firMagnitude(xs[i], band), c["magnitude"][i].get<double>(), 1e-5) << "x " << xs[i];
    }

    // The initial record: band 5000..17500 Hz, half gain at its edges, drawn even though the band is disabled.
    FirBandRecord initial;
    initial.tapCount = 99;
    designFirBandRecord(initial);
    EXPECT_EQ(initial.enabled, 0);
    // Both band edges must sit at half gain, about -6 dB, while 10000 Hz lies inside the band and
    // must pass at unity.
    EXPECT_NEAR(firMagnitude(5000.0 / 44100.0, initial), 0.5, 0.01);
    EXPECT_NEAR(firMagnitude(17500.0 / 44100.0, initial), 0.5, 0.01);
    EXPECT_NEAR(firMagnitude(10000.0 / 44100.0, initial), 1.0, 0.01);
    EXPECT_LT(dB(firMagnitude(0.0, initial)), -150.0);

    // A narrow band still spans 0.002 of the rate below its centre; no taps give 0.
    std::vector<float> narrow, floor;
    // The centre 4410 Hz is 0.1 of the rate, so the lower edge is held at 0.1 - 0.002 = 0.098.
    // Both bandwidths are too narrow to reach past that, so the taps must be identical.
    designFirBand(49, 44100.0, 0.5f, 4410.0f, 1e-6f, narrow);
    designFirBand(49, 44100.0, 0.5f, 4410.0f, 0.04f, floor);
    EXPECT_EQ(narrow, floor);
    FirBandRecord none;
    EXPECT_EQ(firResponse(0.1, none), std::complex<double>(0.0, 0.0));
}
