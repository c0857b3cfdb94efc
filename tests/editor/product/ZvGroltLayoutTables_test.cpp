/*
 * Checks the constant layout, widget and help-text tables against each other and against fixed
 * numbers, without opening an editor. The tables are joined by four-character ids: an area's id
 * finds its widget descriptor, and a help text's id must occur among the areas. The layout, widget
 * and help tables each end in a zero row, which the helpers and loops leave out of the data.
 * Positions are in design units, which the tests multiply by a scale and round to get pixels.
 */
#include "editor/product/ZvGroltLayoutTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace grolt;

namespace
{
// Copies a table without its last row, so the size of the result is the number of real areas: 37
// rows in the array give 36.
template <std::size_t N> std::vector<Area> rows(const Area (&table)[N]) { return { table, table + N - 1 }; }

// Packs the first four characters with the first one highest, so "help" becomes 0x68656C70. It
// serves names known only at run time and needs at least four characters. The casts to uint8_t
// keep a negative char from spreading its sign over the other bytes.
std::uint32_t code(const std::string& name)
{
    return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

// Keeps the table's order, which the mono test relies on to tell the left strip from the right
// one. An id may match several areas, as "bkgd" does, or none.
std::vector<Area> withId(const std::vector<Area>& areas, const std::string& name)
{
    std::vector<Area> found;
    std::copy_if(areas.begin(), areas.end(), std::back_inserter(found), [&](const Area& a) { return a.id == code(name); });
    return found;
}

// Gives the first match or null. Id 0 is refused, since it would otherwise find the closing row of
// the table.
const Widget* descriptorOf(std::uint32_t areaId)
{
    for (const auto& w : kWidgets)
        if (w.id == areaId && w.id != 0)
            return &w;
    return nullptr;
}

bool sameArea(const Area& a, const Area& b)
{
    return a.id == b.id && a.top == b.top && a.left == b.left && a.width == b.width && a.height == b.height;
}
} // namespace

TEST(GroltLayoutTables, BothEditorsFillTheDesignExtentAndOpenAt930By815)
{
    for (const auto& table : { rows(kStereoAreas), rows(kMonoAreas) })
    {
        ASSERT_EQ(table.size(), 36u);
        int right = 0, bottom = 0;
        for (const auto& a : table)
        {
            right = std::max(right, a.left + a.width);
            bottom = std::max(bottom, a.top + a.height);
        }
        EXPECT_EQ(right, kEditorWidth);
        EXPECT_EQ(bottom, kEditorHeight);
        // With a design extent of 775 x 679 and a scale of 1.2, the width is exactly 930 and the
        // height 814.8, which rounds to 815.
        EXPECT_EQ(std::lround(right * kInitialScale), 930);
        EXPECT_EQ(std::lround(bottom * kInitialScale), 815);
        // The five bevels come first, so that everything else lies above them.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(table[std::size_t(i)].id, fourCC("bkgd"));
        EXPECT_EQ(withId(table, "bkgd").size(), 5u);
    }
    const Area zero{};
    EXPECT_TRUE(sameArea(kStereoAreas[36], zero));
    EXPECT_TRUE(sameArea(kMonoAreas[36], zero));
    // These rows are shared by both layouts; changing one of them in a single table fails here.
    for (int row : { 0, 1, 2, 3, 4, 5, 6, 11, 20, 32 })
        EXPECT_TRUE(sameArea(kStereoAreas[row], kMonoAreas[row])) << row;
}

TEST(GroltLayoutTables, MeterColumnsDifferBetweenStereoAndMono)
{
    const auto stereo = rows(kStereoAreas), mono = rows(kMonoAreas);
    // The size checks are fatal because the lines after them index the results.
    ASSERT_EQ(withId(stereo, "metr").size(), 1u);
    ASSERT_EQ(withId(stereo, "mtr2").size(), 1u);
    ASSERT_EQ(withId(stereo, "mtcb").size(), 1u);
    EXPECT_EQ(withId(stereo, "metr")[0].left, 676);
    // The first meter ends at 676 + 14 = 690, so the strip's area begins 3 units inside it. Mono
    // repeats this on the right: the meter ends at 704 and the strip starts at 701.
    EXPECT_EQ(withId(stereo, "mtcb")[0].left, 687);
    EXPECT_EQ(withId(stereo, "mtr2")[0].left, 704);
    ASSERT_EQ(withId(mono, "metr").size(), 1u);
    EXPECT_TRUE(withId(mono, "mtr2").empty());
    const auto strips = withId(mono, "mtcb");
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].left, 673);
    EXPECT_EQ(withId(mono, "metr")[0].left, 690);
    EXPECT_EQ(strips[1].left, 701);
    for (const auto& column : { withId(stereo, "metr")[0], withId(mono, "metr")[0] })
        EXPECT_EQ(column.width, 14);
}

TEST(GroltLayoutTables, FaderReadoutsAndScaledKnobsLandWhereTheEditorPlacesThem)
{
    const auto stereo = rows(kStereoAreas);
    const struct { const char* name; int x, y, w, h; } faders[] = { { "mgan", 40, 372, 45, 304 }, { "dmgn", 140, 372, 45, 304 } };
    for (const auto& f : faders)
    {
        const auto areas = withId(stereo, f.name);
        ASSERT_EQ(areas.size(), 1u);
        // Only the area goes in, so the expected numbers are design units before any
        // magnification.
        const auto r = faderReadoutBounds(areas[0]);
        EXPECT_EQ(r.left, f.x) << f.name;
        EXPECT_EQ(r.top, f.y) << f.name;
        EXPECT_EQ(r.width, f.w) << f.name;
        EXPECT_EQ(r.height, f.h) << f.name;
    }
    // At 150 % the first knob sits at (30, 90), 120 x 150.
    const auto knob = withId(stereo, "afre")[0];
    EXPECT_EQ(std::lround(knob.left * 1.5), 30);
    EXPECT_EQ(std::lround(knob.top * 1.5), 90);
    EXPECT_EQ(std::lround(knob.width * 1.5), 120);
    EXPECT_EQ(std::lround(knob.height * 1.5), 150);
    // Stored small-UI indices as percent.
    EXPECT_EQ(static_cast<int>(kSizeTable[0] * 100), 72);
    EXPECT_EQ(static_cast<int>(kSizeTable[1] * 100), 84);
    EXPECT_EQ(static_cast<int>(kSizeTable[2] * 100), 100);
}

TEST(GroltLayoutTables, DescriptorsCoverEveryAreaButHelpAndSizeWithOneParameterAtMost)
{
    EXPECT_EQ(kWidgets[30].id, 0u);
    // descriptorOf() stops at the first match, so a repeated id would hide the later row. insert()
    // reports false for a repeat.
    std::set<std::uint32_t> ids;
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(ids.insert(kWidgets[i].id).second) << i;
    const auto stereo = rows(kStereoAreas);
    // Counts areas, not descriptors. The five "bkgd" areas share one descriptor, which is how 30
    // descriptors serve 34 areas.
    const auto built = std::count_if(stereo.begin(), stereo.end(), [](const Area& a) { return descriptorOf(a.id) != nullptr; });
    EXPECT_EQ(built, 34); // every area but 'help' and 'smlB'
    EXPECT_EQ(descriptorOf(fourCC("help")), nullptr);
    EXPECT_EQ(descriptorOf(fourCC("smlB")), nullptr);

    const struct { const char* name; std::int32_t type; Style style; bool bound; } cases[] = {
        { "afre", kKnobStrip, Style::knobA, true }, { "dafr", kKnobStrip, Style::knobB, true },
        { "gain", kKnobStrip, Style::knobC, true }, { "wetd", kKnobStrip, Style::knobC, true },
        { "osc2", kToggle, Style::toggle, true },   { "dmgn", kFader, Style::none, true },
        { "wind", kPitchHistory, Style::unread, false }, { "logo", kImage, Style::logoImage, false },
        { "UPDT", kUpdateCheck, Style::updateCheck, false }, { "mtcb", kMeterCalibration, Style::none, false },
    };
    for (const auto& c : cases)
    {
        const auto* w = descriptorOf(code(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->type, c.type) << c.name;
        EXPECT_EQ(w->style, c.style) << c.name;
        // A bound widget uses its own id as its parameter id; an unbound one has 0.
        EXPECT_EQ(w->parameter, c.bound ? w->id : 0u) << c.name;
    }
    // Meter source ids also take four characters, so the space at the end of "out " is part of the
    // id.
    EXPECT_EQ(descriptorOf(fourCC("metr"))->meter, fourCC("out "));
    EXPECT_EQ(descriptorOf(fourCC("mtr2"))->meter, fourCC("out2"));
    EXPECT_EQ(descriptorOf(fourCC("wind"))->meter, fourCC("ptch"));
    EXPECT_EQ(kKnobStyleC.curveMode, 0);
    EXPECT_EQ(kKnobStyleA.curveMode, 1);
    EXPECT_EQ(kKnobStyleA.fieldMask, 127);
    EXPECT_EQ(kToggleStyle[0], 255u);
    EXPECT_EQ(kToggleStyle[1], 192u);
    EXPECT_EQ(kToggleStyle[2], 64u);
}

TEST(GroltLayoutTables, HelpTextsNameAreasAndTwelveShareTheDragTail)
{
    const std::string tail = "Click and drag to change. Alt-Click or double-click to reset to default. Control-click "
                             "and drag for fine-adjust mode. You may also use the scroll-wheel or scroll-gesture to "
                             "adjust. Click on the readout window to change value by entering text.";
    EXPECT_EQ(kHelpTexts[19].id, 0u);
    EXPECT_EQ(kHelpTexts[19].text, nullptr);
    const auto stereo = rows(kStereoAreas);
    int tails = 0;
    // Stops before row 19, whose null text must not be turned into a std::string.
    for (int i = 0; i < 19; ++i)
    {
        const std::string text = kHelpTexts[i].text;
        // Looked up in the stereo table because the mono one has no "mtr2" area.
        EXPECT_TRUE(std::any_of(stereo.begin(), stereo.end(), [&](const Area& a) { return a.id == kHelpTexts[i].id; })) << i;
        // Counts a text only if it is longer than the tail and ends with it. The two checks inside
        // then want a full stop and a space before the tail, so the area's own sentence is
        // properly closed.
        if (text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        {
            ++tails;
            EXPECT_EQ(text[text.size() - tail.size() - 1], ' ') << i;
            EXPECT_EQ(text[text.size() - tail.size() - 2], '.') << i;
        }
    }
    EXPECT_EQ(tails, 12);
    EXPECT_STREQ(kHelpTexts[2].text, "Enables Oscillator 1. Click to toggle.");
}
