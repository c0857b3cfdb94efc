// A widget's paint cache of an opaque root is drawn as an RGB picture (copied, not blended) with the pixels the
// ARGB cache it was made as gives; a cache with see-through pixels stays ARGB.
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

// Over green: the widget's cache as it was made (ARGB) and as DrawPaintCache draws it.
std::pair<juce::Image, juce::Image> madeAndDrawn(CachedWidget& w, float scale)
{
    const auto canvas = [&] {
        juce::Image image(juce::Image::ARGB, static_cast<int>(static_cast<float>(w.getWidth()) * scale),
                          static_cast<int>(static_cast<float>(w.getHeight()) * scale), true);
        image.clear(image.getBounds(), juce::Colours::green);
        return image;
    };
    w.ClearPaintCache();
    w.UpdatePaintCache(scale);
    const juce::Image made = w.GetPaintCache().createCopy();
    juce::Image asMade = canvas(), drawn = canvas();
    {
        juce::Graphics g(asMade);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.addTransform(juce::AffineTransform::scale(1.0f / scale));
        g.drawImageAt(made, 0, 0);
    }
    {
        juce::Graphics g(drawn);
        g.addTransform(juce::AffineTransform::scale(scale));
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

TEST(ZvWidgetPaintCache, AnOpaqueCacheIsCopiedAsRgbWithTheSamePixels)
{
    using namespace paintcachecopy;
    Root root;
    CachedWidget w;
    root.setBounds(0, 0, 60, 50);
    root.addAndMakeVisible(w);
    w.setBounds(7, 9, 31, 22);
    for (const bool opaque : {true, false})
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE(testing::Message() << (opaque ? "opaque" : "see-through") << " at " << scale);
            root.opaque = opaque;
            const auto [asMade, drawn] = madeAndDrawn(w, scale);
            EXPECT_EQ(w.GetPaintCache().getFormat(), opaque ? juce::Image::RGB : juce::Image::ARGB);
            EXPECT_TRUE(samePixels(asMade, drawn));
        }
    root.removeAllChildren();
}
