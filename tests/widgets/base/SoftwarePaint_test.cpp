// Fills done on the software renderer's state give the pixels of the Graphics' own fillPath, for strokes and
// outlines of straight lines (steep, flat, tiny, several outlines, either winding rule) and for curves, at 1x,
// 1.2x and 2x, moved by an origin, under a whole clip and a clip with holes, onto ARGB and RGB pictures.
#include "widgets/base/ZvSoftwarePaint.h"

#include "tests/support/SamePixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Returns 64 paths: 60 random strokes, a speck, the star under both winding rules and an ellipse.
// The fixed seed lets a failure be repeated with the same shapes in the same build.
std::vector<juce::Path> samplePaths()
{
    std::vector<juce::Path> paths;
    std::mt19937 random(7);
    // Start points reach past the 150 wide clip on the left, the right and the top, so some
    // strokes are cut by its edges.
    std::uniform_real_distribution<float> x(-10.0f, 158.0f), y(-5.0f, 75.0f), d(-9.0f, 9.0f);
    for (int i = 0; i < 60; ++i) // strokes as the pitch history draws them
    {
        const juce::Point<float> from(x(random), y(random));
        // Every third stroke is almost flat, rising at most 0.09 over up to 9 across; the others
        // may rise up to 36.
        const juce::Point<float> to = i % 3 == 0 ? from + juce::Point<float>(d(random), 0.01f * d(random))
                                                 : from + juce::Point<float>(d(random), 4.0f * d(random));
        juce::Path p;
        p.addLineSegment({from, to}, 4.0f);
        paths.push_back(p);
    }
    juce::Path tiny;
    // At 1x this stroke lies inside the single pixel (20, 30), so what it leaves is partial
    // coverage alone.
    tiny.addLineSegment({{20.3f, 30.7f}, {20.4f, 30.71f}}, 0.3f);
    paths.push_back(tiny);
    juce::Path star; // crossing outlines: the winding rule matters
    star.startNewSubPath(60, 5);
    // A step of 2.513 radians is about 144 degrees, two fifths of a turn, so the sides cross and
    // the middle is wound twice: filled under the non-zero rule, empty under the even-odd one.
    for (int k = 1; k < 5; ++k)
        star.lineTo(60 + 28 * std::sin(k * 2.513f), 33 - 28 * std::cos(k * 2.513f));
    star.closeSubPath();
    star.addTriangle(5, 60, 25, 40, 30, 65);
    // The list holds copies, so changing the winding rule afterwards affects only the second star.
    paths.push_back(star);
    star.setUsingNonZeroWinding(false);
    paths.push_back(star);
    juce::Path curve; // not straight: the renderer's own edge table
    curve.addEllipse(30, 20, 40, 22);
    paths.push_back(curve);
    return paths;
}
} // namespace

TEST(ZvSoftwarePaint, AFillWithinRowsHasThePixelsOfFillPath)
{
    const juce::Rectangle<int> whole(0, 0, 150, 90);
    juce::RectangleList<int> holed(whole);
    // The second hole is one unit high; at 1.2x it runs from 60 to 61.2, so its lower edge falls
    // inside a pixel row.
    holed.subtract(juce::Rectangle<int>(40, 25, 30, 12));
    holed.subtract(juce::Rectangle<int>(0, 50, 150, 1));
    const auto paths = samplePaths();
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const float scale : {1.0f, 1.2f, 2.0f})
            for (const auto& clip : {juce::RectangleList<int>(whole), holed})
                for (const auto origin : {juce::Point<int>(), juce::Point<int>(3, 7)})
                {
                    SCOPED_TRACE(testing::Message() << (format == juce::Image::ARGB ? "ARGB" : "RGB") << " at "
                                                    << scale << ", " << clip.getNumRectangles()
                                                    << " rectangles, origin " << origin.toString());
                    const auto canvas = [&] {
                        juce::Image image(format, int(160 * scale), int(100 * scale), true);
                        image.clear(image.getBounds(), juce::Colour(0xff203040));
                        return image;
                    };
                    juce::Image expected = canvas(), drawn = canvas();
                    juce::Graphics ge(expected), gd(drawn);
                    int fast = 0;
                    for (auto* g : {&ge, &gd})
                    {
                        // The clip is set after the scale but before the origin, so it scales with
                        // the picture and stays put when the paths move. Both contexts need the
                        // same order to be comparable.
                        g->addTransform(juce::AffineTransform::scale(scale));
                        g->reduceClipRegion(clip);
                        g->setOrigin(origin);
                    }
                    for (std::size_t i = 0; i < paths.size(); ++i)
                    {
                        // Opacity steps through 0.2, 0.4, 0.6, 0.8 and 1, so blended and solid
                        // fills both occur. They pile up on one picture, which is compared once at
                        // the end.
                        const juce::Colour colour = juce::Colour::fromHSV(float(i) / 17.0f, 0.9f, 1.0f,
                                                                          0.2f + 0.8f * float(i % 5) / 4.0f);
                        ge.setColour(colour);
                        gd.setColour(colour);
                        ge.fillPath(paths[i]);
                        const auto b = paths[i].getBounds();
                        const juce::Rectangle<int> visible = gd.getClipBounds();
                        // The rows must hold the whole path: they start at least one above its top
                        // and end more than one below its bottom. The star, from 5 to 65, gets
                        // rows 4 to 67.
                        const juce::Rectangle<int> rows(visible.getX(), int(std::floor(b.getY())) - 1,
                                                        visible.getWidth(), int(std::ceil(b.getHeight())) + 3);
                        // Adds 1 for each accepted path, so the total also shows that the ellipse
                        // was not refused.
                        fast += zvFillPathWithinRows(gd, paths[i], rows);
                    }
                    EXPECT_EQ(fast, int(paths.size()));
                    EXPECT_TRUE(zvtest::samePixels(expected, drawn));
                }
}

TEST(ZvSoftwarePaint, ARotatedGraphicsIsLeftToItself)
{
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    juce::Path p;
    p.addLineSegment({{2, 2}, {15, 9}}, 4.0f);
    // The same path and rectangle are accepted before the rotation, so the later refusal can only
    // come from the transform.
    EXPECT_TRUE(zvFillPathWithinRows(g, p, {0, 0, 20, 20}));
    g.addTransform(juce::AffineTransform::rotation(0.3f));
    EXPECT_FALSE(zvFillPathWithinRows(g, p, {0, 0, 20, 20}));
}
