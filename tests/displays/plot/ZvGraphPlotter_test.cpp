/*
 * Checks the plotter by its number mapping and by the calls it makes on a recording target, so no
 * pixels are needed. A drawing test fixes the pixel rectangle, sets scales and data ranges,
 * attaches the recorder and compares the recorded calls with values worked out by hand. The
 * plotter reaches the recorder through a pointer, so the recorder has to live until the last draw
 * call. The label formatters are tested on their own at the end.
 */
#include "RecordingDrawingTarget.h"

#include "displays/plot/ZvAxisLabels.h"
#include "displays/plot/ZvGraphPlotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using plottest::RecordingDrawingTarget;

namespace
{
// Despite the name, no logarithmic scale is set here; a test that needs one turns it on itself.
// With the inset off, the data ranges span exactly x0 to x1 and y0 (top) to y1 (bottom).
ZvGraphPlotter logPlotter(double x0, double x1, double y0, double y1)
{
    ZvGraphPlotter p;
    p.setInsetEnabled(0);
    p.setPixelRangeX(x0, x1);
    p.setPixelRangeY(y0, y1);
    p.updatePlotRect();
    return p;
}
}

TEST(ZvGraphPlotter, MapsBothAxesAndInvertsThem)
{
    ZvGraphPlotter p = logPlotter(40, 440, 20, 220);
    p.setXScaleMode(1);
    p.setDataRangeX(10.0 / 44100, 22050.0 / 44100);
    p.setYLogScale(1);
    p.setDataRangeY(std::pow(10.0, -1.25), std::pow(10.0, 1.25));
    // The x range covers a ratio of 2205, so 1000 Hz, 100 times the minimum, lies ln 100 / ln 2205
    // = 0.5982 of the way along 400 pixels: 40 + 239.28.
    EXPECT_NEAR(p.xToPixel(1000.0 / 44100), 279.2768, 1e-4);
    EXPECT_NEAR(p.xToPixel(100.0 / 44100), 159.6384, 1e-4);
    // 2.5 decades over 200 pixels make 80 pixels per decade, with 1.0 in the middle at row 120.
    // Larger values go up: 10^0.6 is 48 pixels higher at 72, and 10^-1.2 is 96 lower at 216.
    EXPECT_NEAR(p.yToPixel(1.0), 120.0, 1e-9);
    EXPECT_NEAR(p.yToPixel(std::pow(10.0, 0.6)), 72.0, 1e-9);
    EXPECT_NEAR(p.yToPixel(std::pow(10.0, -1.2)), 216.0, 1e-9);
    for (double px : { 40.0, 123.4, 279.2768, 440.0 })
        EXPECT_NEAR(p.xToPixel(p.pixelToX(px)), px, 1e-9);
    for (double x : { 1000.0 / 44100, 0.3 })
        EXPECT_NEAR(p.pixelToX(p.xToPixel(x)), x, 1e-12);
    EXPECT_NEAR(p.pixelToY(p.yToPixel(3.0)), 3.0, 1e-12);

    p.setXScaleMode(0);
    p.setYLogScale(0);
    p.setDataRangeX(0, 100);
    p.setDataRangeY(-1, 1);
    EXPECT_DOUBLE_EQ(p.xToPixel(50), 240.0);
    EXPECT_DOUBLE_EQ(p.yToPixel(0), 120.0);
    EXPECT_DOUBLE_EQ(p.pixelToY(20.0), 1.0);

    ZvGraphPlotter defaults;
    defaults.updatePlotRect();
    EXPECT_NEAR(defaults.getPlotRect().top, 66.6667, 1e-4);
    EXPECT_DOUBLE_EQ(defaults.getPlotRect().left, 100.0);
    EXPECT_NEAR(defaults.getPlotRect().bottom, 600.0, 1e-9);
    EXPECT_DOUBLE_EQ(defaults.getPlotRect().right, 900.0);
    EXPECT_EQ(defaults.plotColumnCount(), 800);
}

TEST(ZvGraphPlotter, DegenerateRangesAndAreasStayFinite)
{
    // Both pixel ranges and both data ranges have zero width, so an unguarded mapping would divide
    // by zero.
    ZvGraphPlotter p = logPlotter(10, 10, 5, 5);
    p.setDataRangeX(3, 3);
    p.setDataRangeY(2, 2);
    EXPECT_TRUE(std::isfinite(p.xToPixel(7)));
    EXPECT_TRUE(std::isfinite(p.yToPixel(7)));
    EXPECT_TRUE(std::isfinite(p.pixelToX(7)));
    EXPECT_TRUE(std::isfinite(p.pixelToY(7)));
    EXPECT_EQ(p.plotColumnCount(), 0);
    EXPECT_EQ(p.getAspect(), 0.0);
    p.setXScaleMode(1);
    // A logarithmic axis from 0 has no finite start, since log 0 is minus infinity.
    p.setDataRangeX(0, 10);
    EXPECT_TRUE(std::isfinite(p.xToPixel(7)));

    RecordingDrawingTarget t;
    p.setTarget(&t);
    p.plotFunction([](double, void*) { return 1.0; }, 0, nullptr);
    p.plotValues(0, nullptr);
    EXPECT_TRUE(t.of("line").empty());
}

TEST(ZvGraphPlotter, GridLabelsEveryValueOrAllButTheFirstInside)
{
    for (int inside : { 0, 1 })
    {
        ZvGraphPlotter p = logPlotter(0, 200, 0, 100);
        RecordingDrawingTarget t;
        p.setTarget(&t);
        p.setYLogScale(1);
        p.setDataRangeY(0.01, 1.0); // lines at 0.01 (bottom edge, no line) and 0.1
        // Labels go from the axis minimum in factors of 10 and stop short of the maximum, so
        // neither y = 1 nor x = 1000 appears; the "1" in the expected list belongs to x.
        p.setYGridStep(10.0);
        p.setYGridLines(1);
        p.setXScaleMode(1);
        p.setDataRangeX(1.0, 1000.0);
        p.setXGridStep(10.0);
        p.setLabelsInside(inside);
        p.drawGrid();
        const auto texts = t.texts();
        if (inside == 0)
            EXPECT_EQ(texts, (std::vector<std::string>{ "0.01", "0.1", "1", "10", "100" }));
        else
            EXPECT_EQ(texts, (std::vector<std::string>{ "0.1", "10", "100" }));
        // One grid line and one tick for 0.1 only: 0.01 lies on the bottom edge.
        const auto lines = t.of("line");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_DOUBLE_EQ(lines[0].args[1], 49.0); // row 50 - 1, to be snapped
        EXPECT_EQ(lines[0].args[4], 1.0);
        EXPECT_EQ(lines[0].colour, p.colours[ZvGraphPlotter::GridColour]);
        EXPECT_DOUBLE_EQ(lines[1].args[2], 2.0); // major tick of 2 pixels from the left edge
    }
}

TEST(ZvGraphPlotter, GridLoopsEndForEveryAxisSetting)
{
    struct Case
    {
        double yStart, yStep, yMinor, xMin, xStep, xMinor;
        int xMode;
    };
    const Case cases[] = {
        { 0.0, 10.0, 0.0, 1.0, 10.0, 0.0, 1 },   // y start 0
        { 0.1, 1.0, 0.0, 1.0, 10.0, 0.0, 1 },    // y factor 1
        { 0.1, 0.5, 0.0, 1.0, 10.0, 0.0, 1 },    // y factor below 1
        { -1.0, 10.0, 0.0, 1.0, 10.0, 0.0, 1 },  // negative start
        { 0.1, 10.0, 1.0, 1.0, 10.0, 0.0, 1 },   // minor factor 1
        { 0.1, 10.0, 0.9, 1.0, 10.0, 0.0, 1 },   // minor factor below 1
        { 0.1, 10.0, 0.0, 0.0, 10.0, 0.0, 1 },   // x from 0
        { 0.1, 10.0, 0.0, 1.0, 1.0, 0.0, 1 },    // x factor 1
        { 0.1, 10.0, 0.0, 1.0, 10.0, 1.0, 1 },   // x minor factor 1
        { 0.1, 10.0, 0.0, 1.0, 1e300, 1.0, 2 },  // additive minors up to a huge next line
        { 0.1, 10.0, 0.0, -5.0, 10.0, 1.0, 2 },  // negative x start, additive minors
    };
    for (const Case& c : cases)
    {
        ZvGraphPlotter p = logPlotter(0, 300, 0, 200);
        RecordingDrawingTarget t;
        p.setTarget(&t);
        p.setYLogScale(1);
        p.setDataRangeY(0.001, 1000.0);
        p.setYGridStart(c.yStart);
        p.setYGridStep(c.yStep);
        p.setYMinorStep(c.yMinor);
        p.setXScaleMode(c.xMode);
        p.setDataRangeX(c.xMin, 1e6);
        p.setXGridStep(c.xStep);
        p.setXMinorStep(c.xMinor);
        p.setXGridLines(1);
        p.drawGrid();
        // A loop that never advances would hang before this line; the limit catches one that ends
        // only after far too many steps. The target is new for each case, so the count covers one
        // drawGrid.
        EXPECT_LT(t.calls.size(), std::size_t(10 * ZvGraphPlotter::kMaxGridLines)) << c.yStart << " " << c.yStep;
    }
}

TEST(ZvGraphPlotter, FunctionPlotSkipsNaNAndClampsOutsideThePlot)
{
    ZvGraphPlotter p = logPlotter(0, 100, 0, 50);
    p.setDataRangeX(0, 100);
    p.setDataRangeY(0, 1);
    RecordingDrawingTarget t;
    p.setTarget(&t);
    // Column 40 is NaN; columns 70.. lie far above the plot.
    p.plotFunction(
        [](double x, void*) {
            // x runs from 0 to 100 over 100 columns, so column and x are the same number and the
            // tolerance of 0.5 hits column 40 alone.
            if (std::fabs(x - 40.0) < 0.5)
                return std::numeric_limits<double>::quiet_NaN();
            return x >= 70.0 ? 100.0 : 0.5;
        },
        0, nullptr);
    const auto lines = t.of("line");
    // 99 inner segments and the last one; the two that touch column 40 are missing.
    EXPECT_EQ(lines.size(), 100u - 2u);
    for (const auto& l : lines)
    {
        EXPECT_FALSE(std::isnan(l.args[1]) || std::isnan(l.args[3]));
        EXPECT_GE(l.args[3], -3.0); // at most 3 pixels above the plot
        EXPECT_FALSE(l.args[0] < 40.0 && l.args[2] > 39.0 && l.args[2] < 41.0);
    }
    EXPECT_DOUBLE_EQ(lines.back().args[2], 100.0);
    EXPECT_DOUBLE_EQ(lines.back().args[3], -3.0);
    const auto clip = t.of("clip");
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_EQ(clip[0].args, (std::vector<double>{ 0, 1, 49, 99 }));
    EXPECT_EQ(t.of("strokePath").size(), 1u);
    EXPECT_EQ(t.of("restoreClip").size(), 1u);
}

TEST(ZvGraphPlotter, FillBeforeStrokeLeadsInAndOutAtUnity)
{
    ZvGraphPlotter p = logPlotter(0, 100, 0, 50);
    p.setYLogScale(1);
    p.setDataRangeY(0.01, 10.0);
    p.setXScaleMode(1);
    p.setDataRangeX(1, 1000);
    RecordingDrawingTarget t;
    t.setFillBeforeStroke(true);
    p.setTarget(&t);
    p.plotFunction([](double x, void*) { return x / 100.0; }, 10, nullptr);
    const auto lines = t.of("line");
    // A step of 10 over 100 columns gives 10 segments; the lead-in and the lead-out make 12.
    ASSERT_EQ(lines.size(), 12u);
    // 1.0 lies one decade below the top of three, at row 16.67 of 50, and curves are drawn one
    // pixel higher, at 15.67. Starting and ending on this row lets the filled area close along the
    // unity line.
    const double unity = p.yToPixel(1.0) - 1;
    EXPECT_DOUBLE_EQ(lines.front().args[0], -4.0);
    EXPECT_DOUBLE_EQ(lines.front().args[1], unity);
    EXPECT_DOUBLE_EQ(lines.back().args[2], 101.0);
    EXPECT_DOUBLE_EQ(lines.back().args[3], unity);
}

TEST(ZvGraphPlotter, ValuesPlotSkipsBottomRunsAndNaN)
{
    ZvGraphPlotter p = logPlotter(0, 40, 0, 20);
    p.setDataRangeX(0, 1);
    p.setDataRangeY(0, 1);
    RecordingDrawingTarget t;
    p.setTarget(&t);
    const double values[] = { -5.0, -5.0, 0.5, std::numeric_limits<double>::quiet_NaN() };
    p.plotValues(4, values);
    const auto lines = t.of("line");
    // -5 -> -5 sits on the bottom limit (skipped), -5 -> 0.5 drawn, both NaN neighbours skipped.
    ASSERT_EQ(lines.size(), 1u);
    // Four values over 40 pixels are 10 apart, so this segment joins values 1 and 2. The -5 is
    // held at row 21, just below the plot, and 0.5 lands on row 10 - 1 = 9; the final 0 means not
    // snapped.
    EXPECT_EQ(lines[0].args, (std::vector<double>{ 10, 21, 20, 9, 0 }));

    std::vector<double> out(std::size_t(p.plotColumnCount()));
    p.sampleFunction([](double x, void*) { return x; }, 0, true, out.data(), nullptr);
    EXPECT_DOUBLE_EQ(out[0], 19.0);
    EXPECT_DOUBLE_EQ(out[20], 9.0);
}

TEST(ZvAxisLabels, FormatsFrequenciesAndUnsignedGains)
{
    struct Case
    {
        void (*format)(double, char*);
        double value;
        const char* text;
    };
    // The switch to k is decided before rounding, so 999.6 becomes 1000 and not 1k. Gains lose
    // their sign: 10^-0.6 is -12 dB and reads 12. Zero and negative gains have no logarithm and
    // give an empty text.
    const Case cases[] = {
        { formatFrequencyLabel, 999.6, "1000" }, { formatFrequencyLabel, 1000.0, "1k" },
        { formatFrequencyLabel, 20000.0, "20k" }, { formatFrequencyLabel, 31.4, "31" },
        { formatGainLabel, std::pow(10.0, -0.6), "12" }, { formatGainLabel, std::pow(10.0, 0.6), "12" },
        { formatGainLabel, 1.0, "0" }, { formatGainLabel, 0.0, "" }, { formatGainLabel, -1.0, "" },
    };
    for (const Case& c : cases)
    {
        // The leading x shows whether the formatter wrote at all: an untouched buffer would read
        // "x" and fail the cases that expect an empty text.
        char text[ZvGraphPlotter::kLabelBufferSize] = { 'x' };
        c.format(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}
