/*
 * Pins the published parameter, group, meter and channel role tables to literal values, so an
 * accidental edit to a row fails here. The first test walks the parameter table by index against
 * the expected rows and checks the remaining fields against constants shared by every row. The
 * second does the same for the meters of the two configurations, then samples the role names.
 */
#include "core/product/ZvGrolt_ParameterTable.h"

#include "core/parameters/ZvParameterText.h"
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Selects which formatter pair a row must carry: the bypass formatter in both places, the Si pair
// without and with unit, or none at all, in which case both pointers are null.
enum class Texts { Bypass, Si, Names };

// Rows are filled by position, so the field order here must match the braces below; two swapped
// numbers would still compile.
struct Row
{
    const char* name;
    const char* id;
    const char* unit;
    std::vector<std::string> valueNames;
    Texts texts;
    double min, max, def;
    int taper;
    double fine;
    int style;
    double skew;
};

// Order matters, because row i is compared with table entry i: a parameter inserted in the middle
// shifts all later ones. Skew is non-zero exactly in the rows with taper 3.
const Row kExpected[] = {
    {"Master Bypass", "mbyp", "", {"Engaged", "Bypass"}, Texts::Bypass, 0, 1, 0, 2, 1.0, 2, 0},
    {"Osc 1 Attack Frequency", "afre", "Hz", {}, Texts::Si, 1, 440, 100, 1, 0.01, 8, 0},
    {"Osc 1 Sustain Frequency", "sfre", "Hz", {}, Texts::Si, 1, 440, 60, 1, 0.01, 8, 0},
    {"Osc 1 Enable", "osc1", "", {"Disabled", "Enabled"}, Texts::Names, 0, 1, 1, 2, 1.0, 2, 0},
    {"Osc 1 Mix Gain", "mgan", "dB", {}, Texts::Si, -60, 6, 0, 3, 0.01, 13, 3.0},
    {"Osc 2 Attack Frequency", "dafr", "Hz", {}, Texts::Si, 1, 440, 200, 1, 0.01, 8, 0},
    {"Osc 2 Sustain Frequency", "dsfr", "Hz", {}, Texts::Si, 1, 440, 120, 1, 0.01, 8, 0},
    {"Osc 2 Enable", "osc2", "", {"Disabled", "Enabled"}, Texts::Names, 0, 1, 1, 2, 1.0, 2, 0},
    {"Osc 2 Mix Gain", "dmgn", "dB", {}, Texts::Si, -60, 6, -12, 3, 0.01, 13, 3.0},
    {"Envelope Attack", "attk", "ms", {}, Texts::Si, 1, 100, 2, 3, 0.01, 24, 0.33},
    {"Envelope Release", "rlse", "ms", {}, Texts::Si, 5, 1000, 140, 3, 0.01, 24, 0.33},
    {"Pitch Attack", "patt", "ms", {}, Texts::Si, 1, 100, 2, 3, 0.01, 24, 0.33},
    {"Pitch Release", "prls", "ms", {}, Texts::Si, 5, 1000, 140, 3, 0.01, 24, 0.33},
    {"Wet/Dry", "wetd", "%", {}, Texts::Si, 0, 100, 100, 0, 0.01, 3, 0},
    {"Output Gain", "gain", "dB", {}, Texts::Si, -24, 24, 0, 0, 0.01, 13, 0},
};
}

TEST(GroltParameterTable, EveryRowAsPublished)
{
    // These are assertions because the loop below indexes fifteen entries. Both configurations
    // must point to the very same array, so checking it once covers mono and stereo.
    ASSERT_EQ(groltParameterCounts[0], 15);
    ASSERT_EQ(groltParameterCounts[1], 15);
    ASSERT_EQ(groltParameterTables[0], groltParameters);
    ASSERT_EQ(groltParameterTables[1], groltParameters);

    for (int i = 0; i < 15; ++i)
    {
        const Row& e = kExpected[i];
        const VekPlugInParameter& p = groltParameters[i];
        SCOPED_TRACE(e.id);
        EXPECT_STREQ(p.name, e.name);
        EXPECT_EQ(p.id, parameterIdFromName(e.id));
        EXPECT_STREQ(p.unit, e.unit);
        // Numbers are compared exactly, without tolerance, so a value such as 0.33 must be stored
        // at the precision of the literal.
        EXPECT_EQ(p.minimum, e.min);
        EXPECT_EQ(p.maximum, e.max);
        EXPECT_EQ(p.defaultValue, e.def);
        EXPECT_EQ(p.taper, e.taper);
        EXPECT_EQ(p.fineStep, e.fine);
        EXPECT_EQ(p.coarseStep, 1.0);
        EXPECT_EQ(p.displayStyle, e.style);
        EXPECT_EQ(p.skew, e.skew);
        EXPECT_EQ(p.group, 0);
        EXPECT_EQ(p.groupItem, 0);
        EXPECT_EQ(p.setValueCallback, nullptr);
        EXPECT_EQ(p.callbackArgument, 0);
        EXPECT_EQ(p.automatable, 1);
        EXPECT_EQ(p.userData, nullptr);
        EXPECT_EQ(p.flag, 0);

        std::vector<std::string> names;
        // A null list means no value names, and a null entry ends a list. Either way a row without
        // names yields an empty vector, which matches {}.
        for (int n = 0; p.valueNames != nullptr && p.valueNames[n] != nullptr; ++n)
            names.emplace_back(p.valueNames[n]);
        EXPECT_EQ(names, e.valueNames);

        // Function addresses are compared, so a different formatter fails even if it would print
        // the same text.
        switch (e.texts)
        {
            case Texts::Bypass:
                EXPECT_EQ(p.formatValue, &formatBypassValue);
                EXPECT_EQ(p.formatValueWithUnit, &formatBypassValue);
                break;
            case Texts::Si:
                EXPECT_EQ(p.formatValue, &formatSiValue);
                EXPECT_EQ(p.formatValueWithUnit, &formatSiValueWithUnit);
                break;
            case Texts::Names:
                EXPECT_EQ(p.formatValue, nullptr);
                EXPECT_EQ(p.formatValueWithUnit, nullptr);
                break;
        }
    }
}

TEST(GroltParameterTable, GroupAndMeterTables)
{
    EXPECT_STREQ(groltParameterGroups[0].name, "");
    // Stops the test before the label is read if the group has no item.
    ASSERT_EQ(groltParameterGroups[0].itemCount, 1);
    EXPECT_STREQ(groltParameterGroups[0].itemLabels[0], "Main");

    struct MeterRow { const char* name; const char* id; int kind; int channel; };
    // The outer index is the configuration: 0 has one output meter, 1 has two. "Pitches" comes
    // after the channel meters, so its index equals the channel count, which the product drive
    // test relies on when it reads that record.
    const std::vector<std::vector<MeterRow>> expected = {
        {{"Out", "out ", 1, 0}, {"Pitches", "ptch", 6, 0}},
        {{"OutL", "out ", 1, 0}, {"OutR", "out2", 1, 1}, {"Pitches", "ptch", 6, 0}},
    };
    for (int c = 0; c < 2; ++c)
    {
        ASSERT_EQ(groltMeterCounts[c], int(expected[std::size_t(c)].size()));
        for (int m = 0; m < groltMeterCounts[c]; ++m)
        {
            const MeterRow& e = expected[std::size_t(c)][std::size_t(m)];
            const VekPlugInMeter& row = groltMeterTables[c][m];
            SCOPED_TRACE(std::string(e.name) + " of configuration " + std::to_string(c));
            EXPECT_STREQ(row.name, e.name);
            EXPECT_EQ(row.id, parameterIdFromName(e.id));
            EXPECT_EQ(row.kind, e.kind);
            EXPECT_EQ(row.channel, e.channel);
            // The OR is zero only if all three fields are zero.
            EXPECT_EQ(row.reserved1 | row.reserved2 | row.reserved3, 0);
        }
    }
    // The count guards index 20, the last entry read below.
    ASSERT_EQ(channelRoleCount, 21);
    EXPECT_STREQ(channelRoleName[0], "Mono");
    EXPECT_STREQ(channelRoleName[2], "Right");
    EXPECT_STREQ(channelRoleName[20], "Physical Output");
}
