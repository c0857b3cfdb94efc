/*
 * Checks two display widgets by painting them into an image and reading single pixels at the
 * places their own geometry reports. For the dot matrix, text goes in by row, and the dots of a
 * cell are turned into a string that can be compared with a drawn pattern. For the LED bar, a
 * level passes from a data source through a converter into a bit mask, and the centres of the LEDs
 * show which bits were painted. Since the sampling points come from the widgets, separate checks
 * pin the geometry itself to fixed numbers.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/decoration/ZvDotMatrixFontDrawerWidget.h"
#include "widgets/decoration/ZvLEDBarGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zvwidgettest;

namespace
{
// "lit"/"unlit"/"other" pattern of the 8 x 5 dots of one cell, read from the painted image at the dot centres.
std::string cellPattern(const juce::Image& image, const ZvDotMatrixFontDrawerWidget& w, int row, int column)
{
    // The metrics are taken for the widget's current width, so the bounds must be set before
    // painting and stay the same until the pattern is read.
    const auto m = w.GetMetrics(static_cast<float>(w.getWidth()));
    std::string out;
    for (int l = 0; l < 8; ++l)
    {
        for (int dot = 0; dot < 5; ++dot)
        {
            const float x = static_cast<float>(column) * m.charPitch + static_cast<float>(dot) * m.dotPitch + m.dotWidth / 2;
            const float y = static_cast<float>(row) * m.textRowPitch + static_cast<float>(l) * m.dotRowPitch + m.dotHeight / 2;
            const auto p = image.getPixelAt(static_cast<int>(x), static_cast<int>(y));
            // A '?' marks a dot centre with neither colour, for instance when nothing was painted
            // there, so a missing dot is not mistaken for an unlit one.
            out += p == w.litColour ? '#' : p == w.unlitColour ? '.' : '?';
        }
        out += '/';
    }
    return out;
}

std::string expectedPattern(const std::array<const char*, 8>& rows)
{
    std::string out;
    for (const char* r : rows)
        out += std::string(r) + '/';
    return out;
}
} // namespace

TEST(ZvDotMatrixFontDrawerWidget, GeometryFollowsTheWidth)
{
    ZvDotMatrixFontDrawerWidget w; // 16 columns, 2 rows
    EXPECT_EQ(w.GetColumns(), 16);
    EXPECT_EQ(w.GetRows(), 2);
    const auto m = w.GetMetrics(200.0f);
    EXPECT_NEAR(m.dotWidth, 1.91562, 1e-4);
    EXPECT_NEAR(m.dotHeight, 2.46294, 1e-4);
    // In dot widths, a cell is 5 dots, 4 gaps of 5/42 and a step of 47/42 to the next cell, about
    // 6.595 in all. Fifteen such pitches plus the last cell's 5.476 make 104.405, and 200 /
    // 104.405 gives the dot width 1.91562.
    EXPECT_NEAR(m.charPitch, (47.0 / 42 + 4 * 5.0 / 42 + 5) * 1.91562, 1e-3);
    // The last dot of the last column ends at the right edge.
    EXPECT_NEAR(15 * m.charPitch + 4 * m.dotPitch + m.dotWidth, 200.0, 1e-3);

    // No columns, no width or a NaN width: no dots, never a negative or infinite size.
    ZvDotMatrixFontDrawerWidget empty(0, 2);
    for (float width : {200.0f, 0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // Only the 200 wide case uses the widget without columns; the others use the normal one,
        // so each case has a single cause for its zero sizes.
        const auto& metrics = width == 200.0f ? empty.GetMetrics(width) : w.GetMetrics(width);
        EXPECT_EQ(metrics.dotWidth, 0.0f) << width;
        EXPECT_EQ(metrics.charPitch, 0.0f) << width;
    }
    empty.setBounds(0, 0, 100, 40);
    EXPECT_EQ(paintToImage(empty).getPixelAt(2, 2).getAlpha(), 0);
}

TEST(ZvDotMatrixFontDrawerWidget, CharactersLightTheirGlyphDots)
{
    ZvDotMatrixFontDrawerWidget w(4, 1);
    // Four columns over 240 pixels make dots about 9.5 pixels wide, so a centre sample stays well
    // clear of the edges.
    w.setBounds(0, 0, 240, 120);
    w.SetText(0, "-.8A");
    const auto image = paintToImage(w);
    const struct
    {
        int column;
        std::array<const char*, 8> rows;
    } cases[] = {
        {0, {".....", ".....", ".....", "#####", ".....", ".....", ".....", "....."}},
        {1, {".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "....."}},
        {2, {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", "....."}},
        {3, {".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellPattern(image, w, 0, c.column), expectedPattern(c.rows)) << c.column;

    // Every digit has its own glyph; spaces, letters and 0 are empty cells.
    for (char c : std::string("0123456789"))
        EXPECT_NE(ZvDotMatrixFontDrawerWidget::glyphFor(c), ZvDotMatrixFontDrawerWidget::glyphFor(' ')) << c;
    // '\0' belongs here because enlarging the matrix fills the new cells with it.
    for (char c : {' ', 'A', 'z', '\0', '+', ':'})
        EXPECT_EQ(ZvDotMatrixFontDrawerWidget::glyphFor(c), (std::array<std::uint8_t, 8>{})) << int(c);
    EXPECT_EQ(ZvDotMatrixFontDrawerWidget::glyphFor('0'),
              (std::array<std::uint8_t, 8>{0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e, 0x00}));
}

TEST(ZvDotMatrixFontDrawerWidget, MatrixSizeKeepsTextAndSecondRowIsBelow)
{
    ZvDotMatrixFontDrawerWidget w(3, 1);
    // The text is cut to the row's three columns when it is set, so the later widening cannot
    // bring "45" back.
    w.SetText(0, "12345");
    EXPECT_EQ(w.GetText()[0], std::string("123"));
    w.SetMatrixSize(5, 2);
    ASSERT_EQ(w.GetText().size(), 2u);
    // The length is given explicitly because a plain literal would end at the first '\0' and hide
    // the padding.
    EXPECT_EQ(w.GetText()[0], std::string("123\0\0", 5));
    EXPECT_EQ(w.GetText()[1], std::string(5, '\0'));
    w.SetText(1, "7");
    w.SetText(2, "9"); // no such row
    w.SetText(-1, "9");
    w.SetMatrixSize(2, 1);
    EXPECT_EQ(w.GetText(), std::vector<std::string>{"12"});

    w.SetMatrixSize(1, 2);
    // The "7" written to the second row was dropped when the matrix shrank to one row, so the row
    // added here starts empty.
    EXPECT_EQ(w.GetText(), (std::vector<std::string>{"1", std::string(1, '\0')}));
    // Row 0 is blanked so that any lit dot found in it must have come from the digit in row 1.
    w.SetText(0, " ");
    w.SetText(1, "1");
    w.setBounds(0, 0, 60, 262);
    const auto image = paintToImage(w);
    EXPECT_EQ(cellPattern(image, w, 1, 0),
              expectedPattern({"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}));
    EXPECT_EQ(cellPattern(image, w, 0, 0), expectedPattern({".....", ".....", ".....", ".....", ".....", ".....",
                                                           ".....", "....."}));
}

namespace
{
juce::Image solid(juce::Colour c)
{
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    image.clear(image.getBounds(), c);
    return image;
}

// For each LED, whether its centre is painted.
std::string litLEDs(ZvLEDBarGraph& bar, float scale = 1.0f)
{
    // LED bounds are in component units while the image is scale times larger, so the centres are
    // multiplied by the same factor. The string starts with LED 0, the lowest one.
    const auto image = paintToImage(bar, scale);
    std::string out;
    for (int i = 0; i < bar.GetLEDCount(); ++i)
    {
        const auto c = bar.GetLEDBounds(i).getCentre() * scale;
        out += image.getPixelAt(static_cast<int>(c.x), static_cast<int>(c.y)).getAlpha() > 0 ? '#' : '.';
    }
    return out;
}
} // namespace

TEST(ZvLEDBarGraph, LevelsLightSegmentsFromTheBottom)
{
    ZvLEDBarGraph bar;
    bar.setBounds(0, 0, 20, 200);
    EXPECT_EQ(litLEDs(bar), ".........."); // no images: nothing drawn, whatever the mask
    bar.SetImages(solid(juce::Colours::red), {});
    EXPECT_EQ(litLEDs(bar), "##########"); // the default mask lights all ten

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The level times ten is cut down to whole LEDs: 0.35 gives 3.5 and lights three, 0.99 gives
    // 9.9 and lights nine. Values above 1 light all ten, while negative ones and NaN light none.
    const struct
    {
        float level;
        const char* lit;
    } cases[] = {{0.0f, ".........."}, {0.05f, ".........."}, {0.1f, "#........."}, {0.35f, "###......."},
                 {0.99f, "#########."}, {1.0f, "##########"}, {3.0f, "##########"}, {-1.0f, ".........."},
                 {nan, ".........."}};
    float level = 0.0f;
    // The bar gets the address once. The loop then changes the variable in place and calls
    // ParameterChanged() to have it converted again.
    bar.SetDataSource(0, &level);
    bar.SetLevelConverter([](const void* source) {
        return ZvLEDBarGraph::maskForLevel(*static_cast<const float*>(source), 10);
    });
    for (const auto& c : cases)
    {
        level = c.level;
        bar.ParameterChanged();
        EXPECT_EQ(litLEDs(bar), c.lit) << c.level;
        EXPECT_EQ(litLEDs(bar, 2.0f), c.lit) << c.level << " at x2";
    }

    // LED 0 sits at the bottom, each next one a pitch higher.
    const auto led0 = bar.GetLEDBounds(0), led1 = bar.GetLEDBounds(1);
    EXPECT_FLOAT_EQ(led0.getBottom(), 200.0f);
    EXPECT_GT(led0.getY(), led1.getY());
    EXPECT_EQ(led0.getWidth(), 20.0f);
}

TEST(ZvLEDBarGraph, SourceOnlyOnSlotZeroAndOverlayOnTop)
{
    ZvLEDBarGraph bar;
    bar.setBounds(0, 0, 20, 200);
    bar.SetImages(solid(juce::Colours::red), solid(juce::Colours::blue));
    int calls = 0;
    bar.SetLevelConverter([&](const void*) { ++calls; return 0x1u; });
    bar.ParameterChanged(); // no source yet
    float level = 1.0f;
    bar.SetDataSource(1, &level);
    bar.ParameterChanged();
    EXPECT_EQ(calls, 0);
    // With no source on slot 0 the converter is not run and the default mask of twelve set bits
    // remains, two more than the ten LEDs.
    EXPECT_EQ(bar.GetLitMask(), 0xFFFu);
    bar.SetDataSource(0, &level);
    bar.ParameterChanged();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar.GetLitMask(), 0x1u);

    const auto image = paintToImage(bar);
    const auto c = bar.GetLEDBounds(0).getCentre();
    const auto p = image.getPixelAt(static_cast<int>(c.x), static_cast<int>(c.y));
    // Blue at 0.7 gives about 178 and leaves about 76 of the red below, so both checks together
    // show that the overlay is on top and not opaque.
    EXPECT_GT(p.getBlue(), p.getRed()); // overlay at 0.7 over the base
    EXPECT_GT(p.getRed(), 40);
}

TEST(ZvLEDBarGraph, DegenerateSizesDrawNothing)
{
    ZvLEDBarGraph bar;
    bar.SetImages(solid(juce::Colours::red), {});
    for (auto size : {juce::Rectangle<int>(0, 0, 0, 200), juce::Rectangle<int>(0, 0, 20, 0),
                      juce::Rectangle<int>(0, 0, 20, 8), juce::Rectangle<int>(0, 0, 1, 1)})
    {
        bar.setBounds(size);
        EXPECT_TRUE(bar.GetLEDBounds(0).isEmpty() || size.getWidth() == 1) << size.toString();
        // The image is not examined; painting only has to get through these sizes.
        paintToImage(bar);
    }
    bar.SetLEDCount(0);
    EXPECT_EQ(bar.GetLEDCount(), 1);
    bar.SetLEDCount(100);
    EXPECT_EQ(bar.GetLEDCount(), 32);
    // With 32 LEDs all bits of the mask are in use. Shifting a 32-bit one by 32 is undefined in
    // C++, so this count cannot be built as (1u << count) - 1.
    EXPECT_EQ(ZvLEDBarGraph::maskForLevel(1.0f, 32), 0xFFFFFFFFu);
}
