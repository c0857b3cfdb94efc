/*
 * Paints faders and compares the images to show when a cached background may be shared. Equal
 * faders must use one cached image, while another range or style must give a different picture.
 * The cache and the resource folder are global to the process, so the test sets the folder first,
 * drops unused images before each scale and resets the folder at the end.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/resources/ZvResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zvwidgettest;

namespace
{
// Walks the size of the first image, so both images should have the same size. The result is a
// count of unequal pixels, with 0 for identical pictures.
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return n;
}

// The faders all get the same size and position, so range and style are the only differences left
// between them.
std::unique_ptr<ZvFaderWidget> fader(float minimum, float maximum)
{
    auto f = std::make_unique<ZvFaderWidget>();
    f->setBounds(0, 0, 60, 240);
    f->SetMinValue(minimum);
    f->SetMaxValue(maximum);
    f->SetPosition(0.0, false); // the handle at the bottom, clear of the scale being compared
    return f;
}
} // namespace

// Faders of one size share a background only when everything it shows is the same: the scale follows the
// range, and a style change shows on the next paint.
TEST(ZvFaderWidget, BackgroundsAreSharedOnlyWhenTheyLookTheSame)
{
    setResourceFolderOverride(juce::File(ZV_TEST_RESOURCE_DIR));
    // Scale 2 needs its own background, since one made for scale 1 has too few pixels.
    for (const float scale : {1.0f, 2.0f})
    {
        // Drops images that nothing else holds, so the lookup below does not rest on an earlier
        // round.
        juce::ImageCache::releaseUnusedImages();
        auto a = fader(-60.0f, 6.0f);
        auto same = fader(-60.0f, 6.0f);
        auto otherRange = fader(-20.0f, 20.0f);
        const auto first = paintToImage(*a, scale);
        // The paint just before has put the background into the cache under this key. An invalid
        // image here would mean that it was not stored.
        const auto cached = juce::ImageCache::getFromHashCode(a->BackgroundKey(scale).hashCode64());
        ASSERT_TRUE(cached.isValid()) << scale;
        // The cached image is in device pixels: 60 at scale 1 and 120 at scale 2.
        EXPECT_EQ(cached.getWidth(), static_cast<int>(60 * scale));
        EXPECT_EQ(differingPixels(paintToImage(*same, scale), first), 0);
        // Equal pixels could come from two separate images; the same pixel data shows that there
        // is just one.
        EXPECT_EQ(juce::ImageCache::getFromHashCode(same->BackgroundKey(scale).hashCode64()).getPixelData(),
                  cached.getPixelData()); // one image for both
        EXPECT_GT(differingPixels(paintToImage(*otherRange, scale), first), 0) << scale;

        const struct
        {
            const char* change;
            std::function<void(ZvFaderWidget&)> apply;
        } styles[] = {
            {"scale on the right", [](ZvFaderWidget& f) { f.SetScaleOnRight(true); }},
            {"tick alpha", [](ZvFaderWidget& f) { f.SetTickAlpha(0.1f); }},
            {"no ticks", [](ZvFaderWidget& f) { f.SetShowTicks(false); }},
            {"name", [](ZvFaderWidget& f) { f.setName("Out"); }},
        };
        for (const auto& s : styles)
        {
            // A new fader for each style, so a difference comes from that single change.
            auto f = fader(-60.0f, 6.0f);
            // Painted once before the change, so the fader has already used the shared background
            // and must move on to another.
            paintToImage(*f, scale);
            s.apply(*f);
            EXPECT_GT(differingPixels(paintToImage(*f, scale), first), 0) << s.change << " at x" << scale;
        }
    }
    // Later tests in the same process would otherwise keep using this folder.
    setResourceFolderOverride({});
}
