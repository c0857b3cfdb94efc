/*
 * Checks the state and the fixed tables that a module shares: format texts, release functions, the
 * process environment, display colours, level conversions, bands and meter scales. The texts,
 * colours and release list outlive a single test, so a case that relies on a starting value puts
 * it back at its end. The tables are compared with values worked out from powers and roots, and
 * lookups outside them must answer null.
 */
#include "core/framework/VekPlugInEnvironment.h"
#include "core/framework/ZvModuleConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The release lambdas capture nothing, so they reach the journal through this function. It is
// built on first use and keeps its entries between tests.
std::vector<int>& releaseJournal()
{
    static std::vector<int> journal;
    return journal;
}

TEST(ZvModuleConstants, FormatTextsStartAsShippedAndAreCut)
{
    EXPECT_EQ(formatFamilyName(), "aax");
    setFormatPlatformName("vst3");
    EXPECT_EQ(formatPlatformName(), "vst3");
    // The text has 25 characters and the first 15 remain.
    setFormatFamilyName("a-very-long-format-family");
    EXPECT_EQ(formatFamilyName(), "a-very-long-for");
    setFormatFamilyName("aax");
    // A null name empties the text; it does not keep "vst3".
    setFormatPlatformName(nullptr);
    EXPECT_EQ(formatPlatformName(), "");
}

TEST(ZvModuleConstants, ReleasesRunOnceLatestFirstAndMayRegisterAgain)
{
    releaseJournal().clear();
    ASSERT_TRUE(registerModuleRelease([] { releaseJournal().push_back(1); }));
    ASSERT_TRUE(registerModuleRelease([] { releaseJournal().push_back(2); }));
    // Registered last, so it runs first, and it throws an int, which is no std::exception. The
    // journal still receives 2 and then 1, so a throwing release must not stop those after it.
    // Holding it in one variable makes both registrations pass the same release.
    static const ZvModuleRelease throwing = [] { throw 1; };
    ASSERT_TRUE(registerModuleRelease(throwing));
    ASSERT_TRUE(registerModuleRelease(throwing)); // kept once
    releaseModuleObjects();
    releaseModuleObjects(); // nothing left
    EXPECT_EQ(releaseJournal(), (std::vector<int> { 2, 1 }));

    // Emptying the list does not close it: a release registered afterwards runs in the next round.
    ASSERT_TRUE(registerModuleRelease([] { releaseJournal().push_back(3); }));
    releaseModuleObjects();
    EXPECT_EQ(releaseJournal(), (std::vector<int> { 2, 1, 3 }));
    EXPECT_FALSE(registerModuleRelease(nullptr));
}

TEST(ZvModuleConstants, ProcessEnvironmentIsOneObject)
{
    EXPECT_EQ(&processEnvironment(), &processEnvironment());
    EXPECT_EQ(processEnvironment().getNumTypes(), 0);
}

TEST(ZvModuleConstants, SettableDisplayColoursStartTransparent)
{
    for (int slot = 0; slot < kSettableDisplayColourCount; ++slot)
        EXPECT_EQ(getSettableDisplayColour(slot), 0u) << slot;
    setSettableDisplayColour(5, 0xFF102030u);
    // The write to slot 6 is dropped without an error, and reading that slot answers 0.
    setSettableDisplayColour(6, 0xFFFFFFFFu); // ignored
    EXPECT_EQ(getSettableDisplayColour(5), 0xFF102030u);
    EXPECT_EQ(getSettableDisplayColour(6), 0u);
    // Makes the slot transparent again, as the loop at the top expects if the test is repeated in
    // the same process.
    setSettableDisplayColour(5, 0);
}

TEST(ZvModuleConstants, NumbersOfTheDisplays)
{
    EXPECT_EQ(kPi, std::acos(-1.0));
    EXPECT_EQ(kSquareRootOf2, std::sqrt(2.0));
    const ZvLevelConversion* conversion = levelConversion(1);
    ASSERT_NE(conversion, nullptr);
    EXPECT_EQ(conversion->a, 83098.625f);
    // The second factor is 2^-13 divided by the first, about 1.47e-9.
    EXPECT_FLOAT_EQ(conversion->b, std::ldexp(1.0f, -13) / 83098.625f);
    EXPECT_EQ(levelConversion(2), nullptr);
    const ZvBandRow* bands = bandTable();
    EXPECT_EQ(bands[0].ratio, 2.0f);
    EXPECT_EQ(bands[0].flag, 0);
    EXPECT_FLOAT_EQ(bands[2].ratio, std::pow(2.0f, 0.25f));
    EXPECT_FLOAT_EQ(bands[4].level, std::pow(10.0f, -0.3f));
    EXPECT_EQ(bands[4].flag, 1);
}

TEST(ZvModuleConstants, MeterScales)
{
    struct Case
    {
        int index;
        const char* name;
        int ticks;
        int flag;
        // Powers of ten of the scale's ends: 1.1 for DIN PPM stands for a top level of about 12.6.
        double topExponent, bottomExponent;
    };
    const Case cases[] = {
        { 0, "Vek Front Panel", 12, 1, 0.0, -6.0 }, { 1, "DIN PPM", 23, 0, 1.1, -4.4 },
        { 2, "Digital PPM", 27, 1, 0.0, -6.0 },     { 3, "Digital PPM", 27, 1, 0.0, -6.0 },
        { 4, "EBU PPM", 7, 0, 1.4, -1.4 },          { 5, "IEEE PPM", 15, 0, 1.6, -1.6 },
        { 6, "IEEE VU", 13, 0, 0.8, -1.8 },         { 7, "Nordic PPM", 19, 0, 1.8, -3.6 },
        { 8, "UK PPM", 7, 0, 1.4, -1.4 },
    };
    for (const Case& c : cases)
    {
        const ZvMeterScale* scale = meterScale(c.index);
        ASSERT_NE(scale, nullptr) << c.index;
        EXPECT_STREQ(scale->name, c.name);
        EXPECT_EQ(scale->tickCount, c.ticks) << c.name;
        EXPECT_EQ(scale->flag, c.flag) << c.name;
        EXPECT_NEAR(std::log10(scale->topLevel), c.topExponent, 1e-6) << c.name;
        EXPECT_NEAR(std::log10(scale->bottomLevel), c.bottomExponent, 1e-6) << c.name;
        // The top tick lies at or below the top, the levels fall tick by tick.
        EXPECT_LE(scale->ticks[0].level, scale->topLevel * (1 + 1e-6)) << c.name;
        // Starts at 1 because each tick is compared with the one before; two equal levels would
        // fail as well.
        for (int t = 1; t < scale->tickCount; ++t)
            EXPECT_LT(scale->ticks[t].level, scale->ticks[t - 1].level) << c.name << " tick " << t;
    }
    // Nine scales have the indices 0 to 8, so 9 is the first one past the end.
    EXPECT_EQ(meterScale(9), nullptr);

    const ZvMeterScale* din = findMeterScale("DIN PPM");
    EXPECT_STREQ(din->ticks[5].label, "0");
    // A label is not the logarithm of its level: the tick marked "0" lies at 10^0.6, about 3.98.
    EXPECT_FLOAT_EQ(din->ticks[5].level, std::pow(10.0f, 0.6f));
    EXPECT_STREQ(din->ticks[22].label, "-50");
    const ZvMeterScale* uk = findMeterScale("UK PPM");
    EXPECT_STREQ(uk->ticks[3].label, "4");
    EXPECT_EQ(uk->ticks[3].level, 1.0f);
    const ZvMeterScale* nordic = findMeterScale("Nordic PPM");
    EXPECT_STREQ(nordic->ticks[4].label, "Test");
    EXPECT_FLOAT_EQ(nordic->ticks[4].level, std::pow(10.0f, 0.6f));
    EXPECT_STREQ(nordic->ticks[18].label, "-42");
    const ZvMeterScale* ieee = meterScale(5);
    EXPECT_STREQ(ieee->ticks[7].label, "Test");
    EXPECT_EQ(ieee->ticks[7].level, 1.0f);
    // The second "Digital PPM" has the first one's levels with unsigned labels.
    EXPECT_STREQ(meterScale(2)->ticks[26].label, "-60");
    EXPECT_STREQ(meterScale(3)->ticks[26].label, "60");
    EXPECT_EQ(meterScale(3)->ticks[26].level, meterScale(2)->ticks[26].level);
    EXPECT_STREQ(meterScale(3)->ticks[20].label, "20");
    // Two scales share this name, and the search returns the one with the lower index. The next
    // check shows that part of a name, as in "IEEE VU", does not match.
    EXPECT_EQ(findMeterScale("Digital PPM"), meterScale(2));
    EXPECT_EQ(findMeterScale("VU"), nullptr);
}
}
