/*
 * Draws through the target into a small transparent image and checks the resulting pixels. inkOf
 * sets the font, runs the test's lambda and returns the box around the pixels that are no longer
 * transparent. A test compares such boxes, or takes the finished image to read single colours.
 */
#include "../DisplayTestSupport.h"

#include "displays/plot/ZvGraphicsDrawingTarget.h"

#include <cmath>

using displaytest::GuiTest;

namespace
{
// Draws into a 40 x 40 image with a pinned font and returns the bounding box of the changed pixels.
template <typename F>
juce::Rectangle<int> inkOf(F draw, juce::Image* out = nullptr)
{
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    {
        // The graphics context ends with this scope, so its drawing is complete before the pixels
        // are read.
        juce::Graphics g(image);
        g.setFont(juce::Font(12.0f));
        ZvGraphicsDrawingTarget t(g);
        draw(t, g);
    }
    juce::Rectangle<int> box;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({ x, y, 1, 1 });
    if (out != nullptr)
        *out = image;
    return box;
}
}

using ZvGraphicsDrawingTargetTest = GuiTest;

TEST_F(ZvGraphicsDrawingTargetTest, CentredTextUsesIntegerHalvingOfItsWidth)
{
    const juce::Font font(12.0f);
    const int width = font.getStringWidth("ab");
    const auto left = inkOf([](ZvGraphicsDrawingTarget& t, juce::Graphics&) { t.drawText("ab", 10, 5, 0, 0); });
    const auto centred = inkOf([](ZvGraphicsDrawingTarget& t, juce::Graphics&) { t.drawText("ab", 20.7, 5, 1, 0); });
    ASSERT_FALSE(left.isEmpty());
    // Taking the difference of the two boxes cancels the glyph's own left margin. For a width of
    // 15, 15 / 2 is 7 and 20.7 - 7 = 13.7 is cut to 13, where rounding would give 14.
    EXPECT_EQ(centred.getX() - left.getX(), int(20.7 - width / 2) - 10);
    EXPECT_EQ(centred.getY(), left.getY()); // both with the baseline at int(5 + ascent)
}

TEST_F(ZvGraphicsDrawingTargetTest, PathModeJoinsSegmentsAndFillsAtThirtyPercent)
{
    juce::Image image;
    inkOf(
        [](ZvGraphicsDrawingTarget& t, juce::Graphics&) {
            t.setColor({ 1.0, 0.0, 0.0, 1.0 });
            t.setLineWidth(1.0);
            t.setFillBeforeStroke(true);
            t.beginPath();
            t.drawLine(5, 30, 20, 5, false);
            t.drawLine(20, 5, 35, 30, false);
            t.strokePath();
        },
        &image);
    // This pixel is far from both strokes, so its alpha is that of the fill alone; segments that
    // were not joined would enclose no area.
    const juce::Colour inside = image.getPixelAt(20, 22); // inside the triangle the path closes
    EXPECT_NEAR(inside.getFloatAlpha(), 0.3f, 0.01f);
    EXPECT_EQ(inside.getRed(), 255);

    // Outside path mode a NaN coordinate is 0, a NaN dot draws nothing.
    const auto nanLine = inkOf([](ZvGraphicsDrawingTarget& t, juce::Graphics&) {
        t.setColor({ 0, 0, 0, 1 });
        // If this NaN were taken as 0 like the one in the line, the dot would ink columns left of
        // 10 and move the box.
        t.fillDot(std::nan(""), 4, 6);
        t.drawLine(10, std::nan(""), 10, 8, true);
    });
    EXPECT_EQ(nanLine.getY(), 0);
    EXPECT_EQ(nanLine.getX(), 10);
}

TEST_F(ZvGraphicsDrawingTargetTest, ClipAndColourBytes)
{
    juce::Image image;
    inkOf(
        [](ZvGraphicsDrawingTarget& t, juce::Graphics&) {
            t.setColor({ 0.5, 1.0, 0.999, 1.0 });
            t.clipTo({ 10, 10, 20, 20 }); // top, left, bottom, right
            t.fillRect({ 0, 0, 40, 40 });
            t.restoreClip();
            t.restoreClip(); // unbalanced: ignored
        },
        &image);
    // Components are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.7 gives
    // 254.
    EXPECT_EQ(image.getPixelAt(15, 15), juce::Colour(127, 255, 254));
    EXPECT_EQ(image.getPixelAt(25, 15).getAlpha(), 0);
}
