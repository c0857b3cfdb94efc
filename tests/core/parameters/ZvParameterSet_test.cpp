/*
 * Checks how a parameter set loads its static tables and then answers lookups, conversions and
 * text requests. Construction only hands over the tables; setProductId loads them and appends one
 * more parameter, "AB Blend", so each test makes that call before it expects entries. The
 * product's own tables serve for ids, tapers, snapping and value texts. Small tables written
 * inside the tests cover what those lack, such as missing callbacks, short name lists, unknown
 * groups and repeated ids.
 */
#include "core/parameters/ZvParameterSet.h"

#include "core/parameters/ZvParameterText.h"
#include "core/product/ZvGrolt_ParameterTable.h"
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using Zv::ZvParameterSet;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The product's mono set, loaded as its type loads it.
struct ProductSet : ::testing::Test
{
    // Both ids start as zero and are set in the constructor body, where setProductId triggers the
    // load. Without that call the set would report no parameters or meters.
    ZvParameterSet set{groltParameterTables[0], groltParameterCounts[0], groltParameterGroups,
                       groltParameterGroupCount, groltMeterTables[0], groltMeterCounts[0], 0, 0};
    ProductSet()
    {
        set.setManufacturerId(fourCC("ZVL "));
        set.setProductId(fourCC("GRT1"));
    }
    // The reference to a five-element array admits just four-letter literals with their
    // terminator, so an id of the wrong length does not compile. The text helper takes a plain
    // pointer because its ids come from case tables.
    int index(const char (&id)[5]) const { return set.getParameterIndex(fourCC(id)); }

    std::string text(const char* id, double value, bool withUnit = false) const
    {
        const int i = set.getParameterIndex(parameterIdFromName(id));
        char buffer[64];
        // Zeroing first means that a call which leaves the buffer alone reads as an empty text
        // instead of stray bytes.
        std::memset(buffer, 0, sizeof buffer);
        if (withUnit)
            set.formatValueWithUnit(nullptr, i, value, buffer, sizeof buffer);
        else
            set.formatValue(nullptr, i, value, buffer, sizeof buffer);
        return buffer;
    }
};
}

TEST_F(ProductSet, LoadingAppendsABBlendLastWithTheProductIdsAsItsBlendList)
{
    // The table supplies 15 parameters at indices 0 to 14, so the appended one lands at 15. Its
    // blend list holds the 15 table ids in table order and leaves out its own.
    ASSERT_EQ(set.getNumParameters(), 16);
    EXPECT_EQ(index("abBl"), 15);
    EXPECT_EQ(set.getParameterId(15), fourCC("abBl"));
    EXPECT_STREQ(set.getParameterNamePtr(15), "AB Blend");
    EXPECT_STREQ(set.getParameterUnitPtr(15), "");
    EXPECT_EQ(set.getValueNames(15), nullptr);
    EXPECT_EQ(set.getFormatCallback(15), &formatSiValue);
    EXPECT_EQ(set.getFormatWithUnitCallback(15), &formatSiValueWithUnit);
    EXPECT_EQ(set.getMinimum(15), 0.0);
    EXPECT_EQ(set.getMaximum(15), 1.0);
    EXPECT_EQ(set.getDefault(15), 0.0);
    EXPECT_EQ(set.getTaper(15), 0);
    EXPECT_EQ(set.getFineStep(15), 0.01);
    EXPECT_EQ(set.getCoarseStep(15), 1.0);
    EXPECT_TRUE(set.isAutomatable(15));
    EXPECT_EQ(set.getDisplayStyle(15), 25);

    const auto& lists = set.getBlendLists();
    ASSERT_EQ(lists.size(), 1u);
    const auto& ids = lists.at(fourCC("abBl"));
    ASSERT_EQ(ids.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ids[std::size_t(i)], groltParameters[i].id) << "blend list entry " << i;

    // A second load changes nothing.
    set.setProductId(fourCC("GRT1"));
    EXPECT_EQ(set.getNumParameters(), 16);
}

TEST_F(ProductSet, IndexAndIdMaps)
{
    const char* const ids[] = {"mbyp", "afre", "sfre", "osc1", "mgan", "dafr", "dsfr", "osc2",
                               "dmgn", "attk", "rlse", "patt", "prls", "wetd", "gain", "abBl"};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(set.getParameterIndex(parameterIdFromName(ids[i])), i) << ids[i];
        EXPECT_EQ(set.getParameterId(i), parameterIdFromName(ids[i])) << i;
    }
    // An unknown id gives -1, and so does id 0. In the other direction a bad index gives
    // kNoParameterId, whereas getMeterId answers a bad index with 0, so the two kinds of lookup
    // need different tests for failure.
    EXPECT_EQ(index("zzzz"), -1);
    EXPECT_EQ(set.getParameterIndex(0), -1);
    EXPECT_EQ(set.getParameterId(16), Zv::kNoParameterId);
    EXPECT_EQ(set.getParameterId(-1), Zv::kNoParameterId);
    EXPECT_EQ(set.mapParameterIndex(7), 7);
}

TEST_F(ProductSet, MetersOfBothConfigurations)
{
    ASSERT_EQ(set.getNumMeters(), 2);
    char name[16];
    set.getMeterName(1, name, sizeof name);
    EXPECT_STREQ(name, "Pitches");
    EXPECT_EQ(set.getMeterIndex(fourCC("ptch")), 1);
    EXPECT_EQ(set.getMeterIndex(fourCC("out2")), -1);
    EXPECT_EQ(set.getMeterId(2), 0u);
    EXPECT_EQ(set.getMeterInfo(2), nullptr);
    EXPECT_EQ(set.getMeterInfo(-1), nullptr);

    ZvParameterSet stereo(groltParameterTables[1], groltParameterCounts[1], groltParameterGroups, 1,
                          groltMeterTables[1], groltMeterCounts[1], 0, 0);
    stereo.setProductId(fourCC("GRT2"));
    ASSERT_EQ(stereo.getNumMeters(), 3);
    // The pitch meter sits at the channel count.
    EXPECT_EQ(stereo.getMeterIndex(fourCC("ptch")), 2);
    // If "out2" were missing, getMeterIndex would give -1 and getMeterInfo a null pointer for it,
    // which the assertion stops before the fields are read.
    const VekPlugInMeter* right = stereo.getMeterInfo(stereo.getMeterIndex(fourCC("out2")));
    ASSERT_NE(right, nullptr);
    EXPECT_STREQ(right->name, "OutR");
    EXPECT_EQ(right->kind, 1);
    EXPECT_EQ(right->channel, 1);
}

TEST(ParameterSet, NothingBeforeLoadingAndCompatiblePairs)
{
    // Ids passed to the constructor already count as a compatible pair, but they do not load
    // anything. Until setProductId runs, lookups give -1 and conversions 0.0.
    ZvParameterSet set(groltParameters, 15, groltParameterGroups, 1, groltMonoMeters, 2, fourCC("ZVL "),
                       fourCC("GRLT"));
    EXPECT_EQ(set.getNumParameters(), 0);
    EXPECT_EQ(set.getNumMeters(), 0);
    EXPECT_EQ(set.getParameterIndex(fourCC("mbyp")), -1);
    EXPECT_EQ(set.normalizedToValue(0, 0.5), 0.0);
    EXPECT_TRUE(set.isCompatibleProduct(fourCC("ZVL "), fourCC("GRLT")));

    set.setProductId(fourCC("GRT1"));
    EXPECT_EQ(set.getNumParameters(), 16);
    EXPECT_EQ(set.getParameterIndex(fourCC("mbyp")), 0);
    EXPECT_EQ(set.getProductId(), fourCC("GRT1"));
    EXPECT_TRUE(set.isCompatibleProduct(fourCC("ZVL "), fourCC("GRT1")));

    // A pair with a zero in either half does not become compatible, so an unset id cannot match by
    // accident.
    set.addCompatibleProduct(0, fourCC("XXXX"));
    set.addCompatibleProduct(fourCC("ZVL "), 0);
    EXPECT_FALSE(set.isCompatibleProduct(0, fourCC("XXXX")));
    EXPECT_FALSE(set.isCompatibleProduct(fourCC("ZVL "), 0));
    EXPECT_FALSE(set.isCompatibleProduct(fourCC("ZVL "), fourCC("GRT2")));
    EXPECT_FALSE(set.hasGenericPresets());
    EXPECT_EQ(set.asParameterSet(), &set);
    EXPECT_EQ(set.createParameterValues(), nullptr);
}

TEST_F(ProductSet, TapersMapPlainToNormalizedAndBack)
{
    struct Case { const char* id; double plain; double normalized; };
    // Linear: gain 12 is (12 + 24) / 48 = 0.75. Logarithmic over 1 to 440: half way is the square
    // root of 440, about 20.976. With factor 1000 the expected numbers follow ln(1 + 1000 * (value
    // - min)) / ln(1 + 1000 * (max - min)); for mgan at 0 dB that is ln(60001) / ln(66001), about
    // 0.9914.
    const Case cases[] = {
        // linear
        {"wetd", 0.0, 0.0}, {"wetd", 100.0, 1.0}, {"wetd", 50.0, 0.5},
        {"gain", -24.0, 0.0}, {"gain", 24.0, 1.0}, {"gain", 0.0, 0.5}, {"gain", 12.0, 0.75},
        // logarithmic over 1 .. 440: x -> 440^x
        {"afre", 1.0, 0.0}, {"afre", 440.0, 1.0}, {"afre", 100.0, 0.7565862698395277},
        {"afre", 20.97617696340303, 0.5}, {"dafr", 200.0, 0.8704638506041379},
        // logarithmic with factor 1000
        {"mgan", -60.0, 0.0}, {"mgan", 6.0, 1.0}, {"mgan", 0.0, 0.9914116416018848},
        {"mgan", -59.74409340218671, 0.5}, {"dmgn", -12.0, 0.9713043301076429},
        {"rlse", 5.0, 0.0}, {"rlse", 1000.0, 1.0}, {"rlse", 140.0, 0.8553664459695778},
        {"attk", 2.0, 0.6006105982220329},
        // stepped
        {"mbyp", 0.0, 0.0}, {"mbyp", 1.0, 1.0}, {"osc1", 1.0, 1.0},
        {"abBl", 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        const int i = set.getParameterIndex(parameterIdFromName(c.id));
        // A mistyped id would give index -1, for which both conversions return 0.0. Cases that
        // expect 0.0 would then pass without testing anything.
        ASSERT_GE(i, 0) << c.id;
        // Normalized values are around 1 at most, so a fixed tolerance does. Plain values reach
        // 1000, so theirs grows with the magnitude.
        EXPECT_NEAR(set.valueToNormalized(i, c.plain), c.normalized, 1e-12) << c.id << " at " << c.plain;
        EXPECT_NEAR(set.normalizedToValue(i, c.normalized), c.plain, 1e-9 * (1.0 + std::fabs(c.plain)))
            << c.id << " at normalized " << c.normalized;
    }
}

TEST_F(ProductSet, LinearAndSteppedValuesSnapToTheirGrid)
{
    struct Case { const char* id; double normalized; double plain; };
    // The grid here is 0.01 for the linear parameters and 1 for the stepped ones. Gain spans 48,
    // so 0.5001 gives 0.0048, which rounds to 0, while 0.50011 gives 0.00528 and rounds to 0.01. A
    // stepped value exactly half way goes up: osc2 at 0.5 becomes 1.
    const Case cases[] = {
        {"gain", 0.50004, 0.0},  {"gain", 0.49996, 0.0},  {"gain", 0.5001, 0.0},   {"gain", 0.50011, 0.01},
        {"wetd", 0.123456, 12.35}, {"wetd", 0.57, 57.0}, {"mbyp", 0.6, 1.0}, {"mbyp", 0.4, 0.0},
        {"osc2", 0.5, 1.0},      {"abBl", 0.333, 0.33},
    };
    for (const Case& c : cases)
    {
        const double v = set.normalizedToValue(set.getParameterIndex(parameterIdFromName(c.id)), c.normalized);
        EXPECT_DOUBLE_EQ(v, c.plain) << c.id << " at normalized " << c.normalized;
    }
    // Snapping never leaves a negative zero behind (it would read "-0").
    EXPECT_FALSE(std::signbit(set.normalizedToValue(index("gain"), 0.49996)));
    // Logarithmic tapers are not snapped.
    EXPECT_NEAR(set.normalizedToValue(index("afre"), 0.5), 20.97617696340303, 1e-12);
}

TEST_F(ProductSet, OutOfRangeInputsAreNotClampedButNonFiniteOnesAreTotal)
{
    const int afre = index("afre");
    const int gain = index("gain");
    EXPECT_EQ(set.valueToNormalized(afre, 0.5), 0.0);   // below the minimum
    EXPECT_GT(set.valueToNormalized(afre, 1000.0), 1.0); // above the maximum
    EXPECT_GT(set.normalizedToValue(gain, 1.5), 24.0);
    EXPECT_LT(set.normalizedToValue(gain, -0.5), -24.0);

    struct Case { const char* id; double input; double toValue; double toNormalized; };
    // NaN and minus infinity fall back to the minimum, plus infinity to the maximum. Finite inputs
    // can overflow on the way: 440 to the power 1e300 and 1e308 times 100 are both infinite in a
    // double, and these too must end at the maximum. Milder overshoots are extrapolated, so gain
    // at 1.5 gives 48.
    const Case cases[] = {
        {"gain", kNaN, -24.0, 0.0}, {"gain", kInf, 24.0, 1.0}, {"gain", -kInf, -24.0, 0.0},
        {"afre", kNaN, 1.0, 0.0},   {"afre", kInf, 440.0, 1.0}, {"afre", -kInf, 1.0, 0.0},
        {"mgan", kNaN, -60.0, 0.0}, {"mgan", kInf, 6.0, 1.0},   {"mbyp", kNaN, 0.0, 0.0},
        {"afre", 1e300, 440.0, 1.0}, {"mgan", 1e300, 6.0, 1.0}, {"wetd", 1e308, 100.0, 1.0},
    };
    for (const Case& c : cases)
    {
        const int i = set.getParameterIndex(parameterIdFromName(c.id));
        EXPECT_EQ(set.normalizedToValue(i, c.input), c.toValue) << c.id << " normalized " << c.input;
        const double x = set.valueToNormalized(i, c.input);
        EXPECT_TRUE(std::isfinite(x)) << c.id << " plain " << c.input;
        // As plain values the two huge inputs are merely far out of range. Their normalized result
        // need not be 1, for instance about 1e306 for wetd, so being finite is all that is asked.
        if (c.input != 1e300 && c.input != 1e308)
        {
            EXPECT_EQ(x, c.toNormalized) << c.id << " plain " << c.input;
        }
    }

    for (int bad : {-1, 16, 1000})
    {
        EXPECT_EQ(set.normalizedToValue(bad, 0.5), 0.0) << bad;
        EXPECT_EQ(set.valueToNormalized(bad, 0.5), 0.0) << bad;
    }
}

TEST_F(ProductSet, ValueTextsOfTheProductParameters)
{
    struct Case { const char* id; double value; const char* text; const char* withUnit; };
    // Names are picked by cutting off the fraction, so osc2 at 0.9 is still "Disabled". The SI
    // prefix goes in front of the unit as it stands, which turns 1000 ms into "1 kms", and an
    // empty unit still leaves the separating space in "0.25 ".
    const Case cases[] = {
        {"mbyp", 0.0, "On", "On"},           {"mbyp", 1.0, "Off", "Off"},
        {"osc1", 0.0, "Disabled", ""},       {"osc1", 1.0, "Enabled", ""},   {"osc2", 0.9, "Disabled", ""},
        {"afre", 100.0, "100", "100 Hz"},    {"sfre", 60.5, "60.5", "60.5 Hz"},
        {"mgan", -12.0, "-12", "-12 dB"},    {"mgan", 0.0, "0", "0 dB"},
        {"attk", 2.0, "2", "2 ms"},          {"rlse", 1000.0, "1k", "1 kms"},
        {"wetd", 100.0, "100", "100 %"},     {"gain", -0.5, "-0.5", "-0.5 dB"},
        {"abBl", 0.25, "0.25", "0.25 "},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(text(c.id, c.value), c.text) << c.id << " " << c.value;
        EXPECT_EQ(text(c.id, c.value, true), c.withUnit) << c.id << " " << c.value << " with unit";
    }
}

TEST(ParameterSetTexts, NamesAndPlainNumbersWithoutCallbacks)
{
    static const char* const names[] = {"Low", "Mid", "High", nullptr};
    static const char* const shortList[] = {"Only", nullptr}; // fewer names than steps
    static const VekPlugInParameter table[] = {
        {"Plain", nullptr, "", nullptr, nullptr, -100, 5000, 0, 0, 0.0, 1.0, 0x706C6E31u, 0, 0, nullptr, 0, 1, 0,
         nullptr, 0, 0},
        {"Mode", names, "", nullptr, nullptr, 1, 3, 1, 2, 1.0, 1.0, 0x6D6F6465u, 0, 0, nullptr, 0, 1, 2, nullptr,
         0, 0},
        {"Short", shortList, "", nullptr, nullptr, 0, 4, 0, 2, 1.0, 1.0, 0x73686F72u, 0, 0, nullptr, 0, 1, 2,
         nullptr, 0, 0},
    };
    ZvParameterSet set(table, 3, nullptr, 0, nullptr, 0, 0, 0);
    set.setProductId(1);

    struct Case { int index; double value; const char* text; };
    // A name's position is the truncated value minus the minimum: Mode starts at 1, so 2.7 becomes
    // 2 and picks entry 1, "Mid". Values outside the range write nothing, and neither does "Short"
    // at 3, which is within its range of 0 to 4 but past the end of its list. The k suffix appears
    // for 1500 but not for -1500.
    const Case cases[] = {
        {0, 1500.0, "1.5k"}, {0, -12.0, "-12"},   {0, 12.345, "12.35"}, {0, 3.14159, "3.14"}, {0, -1500.0, "-1.5e+03"},
        {1, 1.0, "Low"},     {1, 2.7, "Mid"},     {1, 3.0, "High"},     {1, 0.0, "<>"},       {1, 4.0, "<>"},
        {1, kNaN, "<>"},     {1, 1e300, "<>"},    {2, 0.0, "Only"},     {2, 3.0, "<>"},
    };
    for (const Case& c : cases)
    {
        char buffer[16] = "<>";
        set.formatValue(nullptr, c.index, c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << "index " << c.index << " value " << c.value;
    }

    // Without a with-unit callback, for a bad index or without a buffer, the buffer stays untouched
    // (index 3 is the appended "AB Blend", which has one).
    for (int i : {0, 1, -1, 4})
    {
        char buffer[16] = "<>";
        // The buffer pointer comes back even when nothing was written, so the return value does
        // not tell a caller whether there is a text.
        EXPECT_EQ(set.formatValueWithUnit(nullptr, i, 1.0, buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, "<>") << i;
    }
    for (int i : {-1, 4})
    {
        char buffer[16] = "<>";
        set.formatValue(nullptr, i, 1.0, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "<>") << i;
    }
    EXPECT_EQ(set.formatValue(nullptr, 0, 1.0, nullptr, 16), nullptr);
}

TEST(ParameterSetTexts, CallbacksGetTheCallersContextOrTheSet)
{
    static const VekPlugInParameter table[] = {
        {"Time", nullptr, "s", formatSiValue, formatSiValueWithUnit, 0, 1, 0, 0, 0.0, 1.0, 0x74696D65u, 0, 0,
         nullptr, 0, 1, 24, nullptr, 0, 0},
    };
    ZvParameterSet set(table, 1, nullptr, 0, nullptr, 0, 0, 0);
    set.setProductId(1);

    struct OtherUnit : IVekParameterTextContext
    {
        void getParameterUnitText(int, char* buffer, int length) const override
        {
            std::strncpy(buffer, "sec", std::size_t(length));
        }
    } other;

    char buffer[32];
    // With a null context the set supplies its own unit "s"; a context passed in replaces it. The
    // callback scales 0.0005 to 0.5 and puts the prefix m before whichever unit it was given.
    set.formatValueWithUnit(nullptr, 0, 0.0005, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "0.5 ms");
    set.formatValueWithUnit(&other, 0, 0.0005, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "0.5 msec");
}

TEST(ParameterSetTexts, LongNamesGroupLabelsAndCopies)
{
    static const char* const labels[] = {"Main", "", "Side"};
    static const VekPlugInParameterGroup groups[] = {{"", 1, labels}, {"Bus", 3, labels}};
    static const VekPlugInParameter table[] = {
        {"Level", nullptr, "dB", nullptr, nullptr, 0, 1, 0, 0, 0.0, 1.0, 1, 0, 0, nullptr, 0, 1, 0, nullptr, 0, 0},
        {"Level", nullptr, "dB", nullptr, nullptr, 0, 1, 0, 0, 0.0, 1.0, 2, 1, 2, nullptr, 0, 1, 0, nullptr, 0, 0},
        {"Pan", nullptr, "", nullptr, nullptr, 0, 1, 0, 0, 0.0, 1.0, 3, 1, 1, nullptr, 0, 1, 0, nullptr, 0, 0},
        {"Odd", nullptr, "", nullptr, nullptr, 0, 1, 0, 0, 0.0, 1.0, 4, 7, 0, nullptr, 0, 1, 0, nullptr, 0, 0},
    };
    ZvParameterSet set(table, 4, groups, 2, nullptr, 0, 0, 0);
    set.setProductId(1);

    struct Case { int index; const char* longName; };
    // Group name, item label and parameter name are joined by single spaces, and an empty label
    // leaves no double space: "Bus Pan". The nameless group 0 adds nothing, not even its label
    // "Main". Group 7 does not exist, so "Odd" stands alone, and index 9 is past the end and gives
    // an empty text.
    const Case cases[] = {{0, "Level"}, {1, "Bus Side Level"}, {2, "Bus Pan"}, {3, "Odd"}, {9, ""}};
    for (const Case& c : cases)
    {
        char buffer[32];
        set.getParameterLongName(c.index, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.longName) << c.index;
    }
    char small[6];
    set.getParameterLongName(1, small, sizeof small);
    EXPECT_STREQ(small, "Bus S");

    // Without a buffer the label itself is returned; with one, the result is the buffer holding as
    // much as fits, terminator included.
    EXPECT_STREQ(set.getGroupItemLabel(1, 2, nullptr, 0), "Side");
    EXPECT_STREQ(set.getGroupItemLabel(0, 1, nullptr, 0), "");
    EXPECT_STREQ(set.getGroupItemLabel(5, 0, nullptr, 0), "");
    char label[3];
    EXPECT_EQ(set.getGroupItemLabel(1, 2, label, sizeof label), label);
    EXPECT_STREQ(label, "Si");
    char unit[2];
    set.getParameterUnit(0, unit, sizeof unit);
    EXPECT_STREQ(unit, "d");
    // The "x" shows that an unknown group clears the buffer, unlike formatValue, which leaves it
    // untouched for a bad index.
    char group[8] = "x";
    set.getGroupName(4, group, sizeof group);
    EXPECT_STREQ(group, "");
}

TEST(ParameterSet, RepeatedIdsMapToTheLastIndexAndDefaultsCanBeReplaced)
{
    static const VekPlugInParameter table[] = {
        {"A", nullptr, "", nullptr, nullptr, 0, 10, 1, 0, 0.0, 1.0, 0x41414141u, 0, 0, nullptr, 0, 1, 0, nullptr, 0, 0},
        {"B", nullptr, "", nullptr, nullptr, 0, 10, 2, 0, 0.0, 1.0, 0x41414141u, 0, 0, nullptr, 0, 1, 0, nullptr, 0, 0},
    };
    ZvParameterSet set(table, 2, nullptr, 0, nullptr, 0, 0, 0);
    set.setProductId(1);
    EXPECT_EQ(set.getParameterIndex(0x41414141u), 1);

    set.setDefault(0, 4.0);
    // Non-finite defaults and bad indices are ignored, so the 4.0 set before them must survive.
    // Two table entries and the appended one make index 5 invalid.
    set.setDefault(0, kNaN);
    set.setDefault(0, kInf);
    set.setDefault(5, 9.0);
    EXPECT_EQ(set.getDefault(0), 4.0);
    EXPECT_EQ(table[0].defaultValue, 1.0); // the static table stays as it was
}
