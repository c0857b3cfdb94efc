/*
 * Checks the meter drawing from its tables upwards: tick and range tables, the law that turns a
 * level into a bar length, the label placement, and finally the painted pixels. The renderer keeps
 * state between paints (held peak, over zone, clip flash), and a paint both shows and ages that
 * state. The number and order of paint calls are therefore part of what is tested. Time comes from
 * a hand-driven clock where holds have to expire.
 */
#include "../DisplayTestSupport.h"

#include "displays/meters/ZvMeterRenderer.h"
#include "displays/meters/ZvMeterScaleRenderer.h"
#include "displays/meters/ZvMeterTables.h"

#include <cmath>

using namespace displaytest;

namespace
{
const juce::Colour kBlack(0, 0, 0);

// Paints a 14 x 220 meter (bar 1, 1, 12, 218) into an image of its own.
juce::Image paint(ZvMeterRenderer& r, ZvMeterLevels& levels)
{
    // A cleared image per call means the pixels come from this one draw, while held peaks and
    // flash carry over in the renderer. The levels are passed by mutable reference because draw
    // clears the over count when its hold runs out.
    juce::Image image(juce::Image::RGB, 14, 220, true);
    juce::Graphics g(image);
    r.draw(g, levels);
    return image;
}
}

TEST(ZvMeterTables, HoldPowersAndTheFiveRanges)
{
    const ZvMeterTickTable& ticks = meterTickTable();
    ASSERT_EQ(ticks.count, 12);
    EXPECT_EQ(ticks.flag, 1);
    EXPECT_STREQ(ticks.ticks[1].label, "3");
    EXPECT_FLOAT_EQ(ticks.ticks[1].level, 0.50118723f); // a power, not 10^(-3/20)
    EXPECT_STREQ(ticks.ticks[11].label, "54");
    // Each maximum is the square root of the one before it, from 2 down to 2^(1/16).
    const float maxima[] = { 2.0f, 1.4142135f, 1.1892071f, 1.0905077f, 1.0442737f };
    // Exponents of ten, a tenth of the range in dB: row 2 has 10^-1.2 and is the 12 dB range. The
    // first entry is a filler, since the minimum of row 0 is not compared.
    const double minima[] = { 0.0, -2.4, -1.2, -0.6, -0.3 };
    for (int i = 0; i < kMeterRangeCount; ++i)
    {
        const ZvMeterRange row = meterRangeTable(i);
        EXPECT_FLOAT_EQ(row.max, maxima[i]);
        EXPECT_EQ(row.ratioLaw, i == 0 ? 0 : 1);
        if (i > 0)
        {
            EXPECT_FLOAT_EQ(row.min, float(std::pow(10.0, minima[i])));
        }
    }
    EXPECT_STREQ(meterRangeMenuText(2), "12 dB");
    EXPECT_STREQ(meterRangeHelpText(4), "Set the meter display range to 3 dB");
    // An index past the last row gives an empty text, not a read beyond the table.
    EXPECT_STREQ(meterRangeMenuText(5), "");
}

TEST(ZvMeterScaleLaw, PositionsUnderBothLaws)
{
    // A default law equals range 0. Full scale lands on 203 of 218, which leaves 15 pixels of
    // headroom, and results stay within 0 to 218 even for NaN and negative levels.
    ZvMeterScaleLaw wide; // range 0
    EXPECT_EQ(wide.pos(1.0f, 218), 203);
    EXPECT_EQ(wide.pos(float(std::pow(10.0, -4.2)), 218), 11);
    EXPECT_EQ(wide.pos(float(std::pow(10.0, -4.8)), 218), 3);
    EXPECT_EQ(wide.pos(1e9f, 218), 218);
    EXPECT_EQ(wide.pos(0.0f, 218), 0);
    EXPECT_EQ(wide.pos(std::nanf(""), 218), 0);
    EXPECT_EQ(wide.pos(-5.0f, 218), 0);

    const ZvMeterRange row = meterRangeTable(1);
    const ZvMeterScaleLaw ratio{ row.max, row.min, row.ratioLaw };
    EXPECT_EQ(ratio.pos(row.min * 0.5f, 218), 0);
    EXPECT_EQ(ratio.pos(row.max * 2.0f, 218), 218);
    // The span runs from 10^-2.4 up to 1.4142, about 10^0.15, so level 1.0 sits 2.4 / 2.55 of the
    // way up: pixel 205.
    EXPECT_EQ(ratio.pos(1.0f, 218), int(std::lround(218 * (2.4 / 2.55))));
}

TEST(ZvMeterRenderer, PositionToValueInvertsTheActiveLaw)
{
    ZvMeterRenderer r({ 1, 1, 12, 218 }, false);
    for (int row : { 0, 1, 2, 3, 4 })
    {
        const ZvMeterRange range = meterRangeTable(row);
        r.setRange(range.max, range.min, range.ratioLaw);
        for (float v : { 0.1f, 0.5f, 1.0f })
        {
            // Levels below the minimum all collapse onto the bottom and cannot be inverted. Row 3
            // starts at about 0.251 and skips 0.1; row 4 starts at about 0.501 and skips 0.5 as
            // well.
            if (range.ratioLaw && v < range.min)
                continue;
            const float y = r.valueToPosition(v);
            // The round trip is compared in pixels, because rounding to a pixel loses the exact
            // level.
            EXPECT_NEAR(r.valueToPosition(r.positionToValue(y)), y, 1.0f) << "row " << row << " v " << v;
        }
    }
}

TEST(ZvMeterScaleRenderer, LabelsSitWhereTheBarReachesThem)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ZvMeterScaleRenderer scale({ 1, 1, 18, 218 });
    scale.setTickTable(&meterTickTable());
    EXPECT_NEAR(scale.labelFont().getHeight(), 18.0 * 15.0 / 31.0, 1e-4);
    const auto placed = scale.placements();
    const int baselines[] = { 20, 35, 51, 66, 81, 111, 141, 170, 195, 212 };
    const char* labels[] = { "0", "3", "6", "9", "12", "18", "24", "30", "36", "42" };
    ASSERT_EQ(placed.size(), 10u); // "48" would leave the area and ends the run
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        EXPECT_EQ(placed[i].label, labels[i]);
        EXPECT_EQ(placed[i].baseline, baselines[i]);
        // 10 is the middle of the area, 1 + 18 / 2, and half the text width is taken off to centre
        // the label.
        EXPECT_EQ(placed[i].x, 10 - scale.labelFont().getStringWidth(labels[i]) / 2);
    }

    // A bar of the same length reaches the "3" level on the row the label is centred on.
    ZvMeterRenderer bar({ 1, 1, 12, 218 }, false);
    // The font is about 8.7 high, so half is 4, and the bar must reach the "3" level on row 31 for
    // a baseline of 35.
    const int half = int(scale.labelFont().getHeight() * 0.5f);
    EXPECT_EQ(int(bar.valueToPosition(meterTickTable().ticks[1].level)) + half, baselines[1]);

    ZvMeterScaleRenderer horizontal({ 0, 0, 300, 12 });
    horizontal.setTickTable(&meterTickTable());
    const auto across = horizontal.placements();
    // With no placements the loop below would pass without checking anything.
    ASSERT_FALSE(across.empty());
    for (std::size_t i = 1; i < across.size(); ++i)
        EXPECT_LT(across[i].x, across[i - 1].x); // from full scale leftward, never overlapping
}

TEST(ZvMeterRenderer, ClipFlashStartsAboveTheClipLevelAndFadesPerPaint)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ZvMeterRenderer r({ 1, 1, 12, 218 }, false);
    ZvMeterLevels levels;
    // A peak exactly at the clip level must not flash; the comparison is strict.
    levels.peak = ZvMeterRenderer::kClipLevel;
    paint(r, levels);
    EXPECT_EQ(r.getClipFlash(), 0.0f);

    levels.peak = 0.99995f;
    EXPECT_EQ(paint(r, levels).getPixelAt(6, 2).getRed(), 255); // background above the bar
    levels.peak = 0.001f;
    // The flash is multiplied by 0.8 per paint: 255, 204, 163. One more paint call in between
    // would shift these values.
    EXPECT_EQ(paint(r, levels).getPixelAt(6, 2).getRed(), 204);
    EXPECT_EQ(paint(r, levels).getPixelAt(6, 2).getRed(), 163);

    ZvMeterRenderer reduction({ 1, 1, 12, 218 }, false);
    reduction.setReductionStyle(true);
    levels.peak = 2.0f;
    paint(reduction, levels);
    EXPECT_EQ(reduction.getClipFlash(), 0.0f);
}

TEST(ZvMeterRenderer, HoldsExpireAfterTwoSecondsButTheOverZoneStays)
{
    // The image and font classes used by the paint need JUCE to be initialised first.
    const juce::ScopedJuceInitialiser_GUI gui;
    ManualClock clock;
    ZvMeterRenderer r({ 1, 1, 12, 218 }, false, clock.clock());
    ZvMeterLevels levels;
    levels.peak = 0.5f;
    levels.overCount = 1;
    paint(r, levels);
    EXPECT_FLOAT_EQ(r.getHeldPeak(), 0.5f);
    levels.peak = 0.0f;
    clock.advance(2.0); // 120 sixtieths: not more than the hold time
    paint(r, levels);
    EXPECT_FLOAT_EQ(r.getHeldPeak(), 0.5f);
    EXPECT_EQ(levels.overCount, 1);
    // One more sixtieth passes the hold time, and the extra microsecond keeps rounding from
    // landing back on 120.
    clock.advance(1.0 / 60.0 + 1e-6);
    const juce::Image after = paint(r, levels);
    EXPECT_FLOAT_EQ(r.getHeldPeak(), 0.0f);
    // Expiry clears the count in the caller's levels, but the renderer keeps the highest count,
    // and that keeps the zone red until resetHolds.
    EXPECT_EQ(levels.overCount, 0);
    EXPECT_EQ(r.getMaxOverCount(), 1);
    // The over zone: red above pos(clip level) = 203 from the bottom, i.e. rows 1 .. 15.
    EXPECT_EQ(after.getPixelAt(6, 5), juce::Colour(255, 0, 0));
    clock.advance(10.0);
    EXPECT_EQ(paint(r, levels).getPixelAt(6, 5), juce::Colour(255, 0, 0));
    r.resetHolds();
    EXPECT_EQ(paint(r, levels).getPixelAt(6, 5), kBlack);

    // With true as the second argument the over zone is not drawn, even with overs counted.
    ZvMeterRenderer off({ 1, 1, 12, 218 }, true, clock.clock());
    levels.overCount = 3;
    EXPECT_EQ(paint(off, levels).getPixelAt(6, 5), kBlack);
}

TEST(ZvMeterRenderer, ChangeTestReportsOnlyWhatTheBarShows)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ManualClock clock;
    ZvMeterRenderer r({ 1, 1, 12, 218 }, false, clock.clock());
    ZvMeterLevels levels;
    EXPECT_TRUE(r.hasChanged(levels)); // nothing drawn yet
    paint(r, levels);
    // The comparison is with the levels of the last paint, so painting is what settles it.
    EXPECT_FALSE(r.hasChanged(levels));
    ZvMeterLevels louder = levels;
    louder.rms = 0.1f;
    EXPECT_TRUE(r.hasChanged(louder));
    r.markForRedraw();
    EXPECT_TRUE(r.hasChanged(levels));

    // The clock has not moved, so no hold can expire and cause a change of its own.
    ZvMeterRenderer reduction({ 1, 1, 12, 218 }, false, clock.clock());
    reduction.setReductionStyle(true);
    paint(reduction, levels);
    EXPECT_FALSE(reduction.hasChanged(louder)); // rms alone is not shown in the reduction style
    louder.peak = 0.2f;
    EXPECT_TRUE(reduction.hasChanged(louder));
}

TEST(ZvMeterRenderer, LitHeightFollowsTheLevelWithAFourPixelCap)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ZvMeterRenderer r({ 1, 1, 12, 218 }, false);
    struct Case
    {
        float rms, peak;
    };
    // -18 dB rms under a -6 dB peak; silence; just below full scale (no clip flash).
    for (const Case c : { Case{ 0.0158489f, 0.2511886f }, Case{ 0.0f, 0.0f }, Case{ 0.9f, 0.9f } })
    {
        // Without this the held peak of the previous case would add its marker to the rows counted
        // here.
        r.resetHolds();
        ZvMeterLevels levels;
        levels.rms = c.rms;
        levels.peak = c.peak;
        const juce::Image image = paint(r, levels);
        const int rmsRows = r.pos(c.rms), peakRows = r.pos(c.peak);
        // Column 6, away from the marker's end pixels: lit rows = RMS segment + cap (when apart) + marker rows.
        int lit = 0;
        for (int y = 1; y < 219; ++y)
            lit += image.getPixelAt(6, y) != kBlack ? 1 : 0;
        // The cap is drawn when the peak is more than four rows above the RMS. With both at 0.9
        // they coincide and it is left out.
        const int cap = peakRows - rmsRows > 4 ? 4 : 0;
        EXPECT_NEAR(lit, rmsRows + cap + 3, 2) << c.rms; // the hold marker is 3 rows tall
        EXPECT_EQ(image.getPixelAt(6, 0), kBlack);       // nothing outside the bar area
    }
}

TEST(ZvMeterRenderer, BarImageIsSharedAndShadedInSegments)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ZvMeterRenderer a({ 1, 1, 12, 218 }, false), b({ 30, 40, 12, 218 }, false), c({ 1, 1, 12, 100 }, false);
    // The key ignores position but depends on size, range and colours, so meters that look alike
    // share one image and any of these changes selects another.
    EXPECT_EQ(a.imageKey(), b.imageKey());
    EXPECT_NE(a.imageKey(), c.imageKey());
    const auto range = meterRangeTable(2);
    b.setRange(range.max, range.min, range.ratioLaw);
    EXPECT_NE(a.imageKey(), b.imageKey());
    ZvMeterRenderer orange({ 1, 1, 12, 218 }, false);
    orange.setColour(0, juce::Colour(255, 155, 0));
    EXPECT_NE(a.imageKey(), orange.imageKey());

    const juce::Image& bar = a.getBarImage();
    ASSERT_EQ(bar.getWidth(), 12);
    ASSERT_EQ(bar.getHeight(), 218);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(bar.getPixelAt(x, 0), kBlack); // step 0 falls outside a vertical image
    // Step k sits on row 218 - k: every fourth step is darker, the middle brighter than the edges.
    const auto green = [&](int k, int x) { return bar.getPixelAt(x, 218 - k).getGreen(); };
    EXPECT_LT(green(4, 6), green(5, 6));
    EXPECT_LT(green(5, 0), green(5, 6));
}
