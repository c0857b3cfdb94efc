// A widget's paint cache of an opaque root is copied, not blended, in the format it is painted into (RGB where
// that is unknown), with the pixels the ARGB cache it was made as gives; a cache with see-through pixels stays
// ARGB and is blended.
#include "widgets/base/ZvWidget.h"

#include <gtest/gtest.h>

namespace paintcachecopy
{
struct Root : juce::Component
{
    bool opaque = true;
    void paint(juce::Graphics& g) override
    {
        if (opaque)
            g.fillAll(juce::Colour(0xff336699));
        g.setColour(juce::Colours::red.withAlpha(0.5f));
        g.fillEllipse(5.0f, 12.0f, 41.0f, 23.0f);
    }
};

struct CachedWidget : ZvWidget
{
    void paint(juce::Graphics& g) override
    {
        if (!DrawPaintCache(g))
            g.fillAll(juce::Colours::white.withAlpha(0.25f));
    }
};

// Over green, under `clip` and moved by `origin`: the widget's cache as it was made (ARGB) and as
// DrawPaintCache draws it, on a canvas of `format`.
std::pair<juce::Image, juce::Image> madeAndDrawn(CachedWidget& w, float scale, juce::Image::PixelFormat format,
                                                 const juce::RectangleList<int>& clip, juce::Point<int> origin)
{
    const auto canvas = [&] {
        juce::Image image(format, static_cast<int>(static_cast<float>(w.getWidth() + 8) * scale),
                          static_cast<int>(static_cast<float>(w.getHeight() + 8) * scale), true);
        image.clear(image.getBounds(), juce::Colours::green);
        return image;
    };
    w.ClearPaintCache();
    w.UpdatePaintCache(scale);
    const juce::Image made = w.GetPaintCache().createCopy();
    juce::Image asMade = canvas(), first = canvas(), drawn = canvas();
    const auto prepare = [&](juce::Graphics& g) {
        g.reduceClipRegion(clip);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setOrigin(origin);
    };
    {
        juce::Graphics g(asMade);
        prepare(g);
        g.addTransform(juce::AffineTransform::scale(1.0f / scale));
        g.drawImageAt(made, 0, 0);
    }
    // The first paint may convert the cache; the second copies it.
    for (auto* image : {&first, &drawn})
    {
        juce::Graphics g(*image);
        prepare(g);
        EXPECT_TRUE(w.DrawPaintCache(g));
    }
    return {asMade, drawn};
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
}
} // namespace paintcachecopy

TEST(ZvWidgetPaintCache, AnOpaqueCacheIsCopiedInThePaintedFormatWithTheSamePixels)
{
    using namespace paintcachecopy;
    Root root;
    CachedWidget w;
    root.setBounds(0, 0, 60, 50);
    root.addAndMakeVisible(w);
    w.setBounds(7, 9, 31, 22);
    juce::RectangleList<int> holed(juce::Rectangle<int>(0, 0, 200, 200));
    holed.subtract(juce::Rectangle<int>(9, 6, 13, 9));
    holed.subtract(juce::Rectangle<int>(0, 25, 200, 3));
    for (const bool opaque : {true, false})
        for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
            for (const float scale : {1.0f, 1.2f, 2.0f})
                for (const auto& clip : {juce::RectangleList<int>(juce::Rectangle<int>(0, 0, 200, 200)), holed})
                    for (const auto origin : {juce::Point<int>(), juce::Point<int>(3, 2)})
                    {
                        SCOPED_TRACE(testing::Message()
                                     << (opaque ? "opaque" : "see-through") << " onto "
                                     << (format == juce::Image::ARGB ? "ARGB" : "RGB") << " at " << scale << ", "
                                     << clip.getNumRectangles() << " rectangles, origin " << origin.toString());
                        root.opaque = opaque;
                        const auto [asMade, drawn] = madeAndDrawn(w, scale, format, clip, origin);
                        EXPECT_EQ(w.GetPaintCache().getFormat(), opaque ? format : juce::Image::ARGB);
                        EXPECT_TRUE(samePixels(asMade, drawn));
                    }
    root.removeAllChildren();
}
