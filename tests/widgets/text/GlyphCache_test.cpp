/*
 * Entries for a font, colour and scale are created, changed and destroyed while the tests watch
 * which set of glyph images they point to. Equal renderings must share one set, and the sets must
 * go when the last entry does. Text is then measured and drawn from those images, with positions
 * in unscaled units while the glyphs are rendered at the scaled size. The live-entry count is
 * process-wide, so an entry that outlives its test would upset the one that expects an empty
 * cache. The last test reaches the same code through a fader's scale numbers.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/text/ZvGlyphCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zvwidgettest;

namespace
{
juce::Font testFont(float height = 14.0f)
{
    return juce::Font(height);
}

// Columns of the image holding a pixel with some alpha.
std::pair<int, int> inkColumns(const juce::Image& image)
{
    // Stays at {-1, -1} when the image has no ink. The alpha limit of 40 leaves out faint
    // antialiased fringes, which may spill past a glyph's cell.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 40)
            {
                if (first < 0)
                    first = x;
                // One inked pixel settles the column, so the search moves on to the next; the last
                // column to get here is the right end.
                last = x;
                break;
            }
    return {first, last};
}
} // namespace

TEST(ZvGlyphCache, SetsAreKeyedByFontColourAndScale)
{
    // Compared as a difference, so entries that were alive before do not matter here.
    const int before = ZvGlyphCache::liveEntries();
    ZvGlyphCacheEntry a(testFont(), 1.0f), same(testFont(), 1.0f);
    EXPECT_EQ(ZvGlyphCache::liveEntries(), before + 2);
    // Two entries are counted but they hold one set: the pointers are equal, not just the
    // contents.
    EXPECT_EQ(a.getGlyphs(), same.getGlyphs());

    ZvGlyphCacheEntry coloured(testFont(), 1.0f), doubled(testFont(), 2.0f), bigger(testFont(20.0f), 1.0f),
        bold(testFont().boldened(), 1.0f);
    coloured.setColour(juce::Colours::red);
    for (const auto* other : {&coloured, &doubled, &bigger, &bold})
        EXPECT_NE(other->getGlyphs(), a.getGlyphs());
    // The key is the font's description followed by the colour as ARGB hex, black unless set. The
    // scale has no part of its own but goes into the height: 14 at scale 2 is keyed as 28.
    EXPECT_EQ(a.key(), (testFont().toString() + "ff000000").toStdString());
    EXPECT_EQ(coloured.key(), (testFont().toString() + "ffff0000").toStdString());
    EXPECT_EQ(doubled.key(), (testFont(28.0f).toString() + "ff000000").toStdString());

    // Same font at double height and scale 1 is the same rendering as this font at scale 2.
    ZvGlyphCacheEntry tall(testFont(28.0f), 1.0f);
    EXPECT_EQ(tall.getGlyphs(), doubled.getGlyphs());

    // Scale 0 (and nonsense scales) render at scale 1.
    ZvGlyphCacheEntry zero(testFont(), 0.0f), nan(testFont(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(zero.getScale(), 1.0f);
    EXPECT_EQ(zero.getGlyphs(), a.getGlyphs());
    EXPECT_EQ(nan.getGlyphs(), a.getGlyphs());
    // An invalid scale counts as 1 when set later too, so the entry has to leave its 28-high set
    // and rejoin the 14-high one.
    doubled.setScale(0.0f);
    EXPECT_EQ(doubled.getGlyphs(), a.getGlyphs());

    // The result says whether anything changed. After the second call this entry uses another set,
    // while the one that shared with it keeps the old.
    EXPECT_FALSE(a.setFont(testFont(), 1.0f));
    EXPECT_TRUE(a.setFont(testFont(), 2.0f));
    EXPECT_NE(a.getGlyphs(), same.getGlyphs());
}

TEST(ZvGlyphCache, WidthsAreTheFontsCharacterWidths)
{
    for (float scale : {1.0f, 2.0f, 1.5f})
    {
        SCOPED_TRACE(scale);
        const auto font = testFont(13.0f);
        // Glyphs are rendered at the scaled height, so widths are whole pixels at that size and
        // are divided by the scale only after adding up.
        const auto scaled = font.withHeight(13.0f * scale);
        ZvGlyphCacheEntry entry(font, scale);
        const auto w = [&](const char* s) { return scaled.getStringWidth(s); };
        // The quotient is cut, not rounded: glyphs of, say, 10, 5 and 10 pixels at scale 1.5 give
        // 25 / 1.5 = 16.7, so 16.
        EXPECT_EQ(entry.getStringWidth("1:2"), static_cast<int>(static_cast<float>(w("1") + w(":") + w("2")) / scale));
        // A character outside the glyph set takes up the width of a "0", which keeps the rest of
        // the text in place.
        EXPECT_EQ(entry.getStringWidth("1a2"), static_cast<int>(static_cast<float>(w("1") + w("0") + w("2")) / scale));
        EXPECT_EQ(entry.getStringWidth(""), 0);
        // Per-glyph widths add up to the font's own width of the text (within the rounding of each glyph).
        EXPECT_NEAR(entry.getStringWidth("-12.5|;"), font.getStringWidthFloat("-12.5|;"), 7.0);
        // Height and ascent are reported in unscaled units, while the images below have the scaled
        // height, rounded up, plus one spare row: ceil(19.5) + 1 = 21 at scale 1.5.
        EXPECT_EQ(entry.getHeight(), static_cast<int>(std::ceil(font.getHeight())));
        EXPECT_EQ(entry.getAscent(), static_cast<int>(std::ceil(font.getAscent())));
        const auto& set = *entry.getGlyphs();
        for (int i = 0; i < ZvGlyphCache::numGlyphs; ++i)
        {
            ASSERT_TRUE(set.images[static_cast<size_t>(i)].isValid());
            EXPECT_EQ(set.images[static_cast<size_t>(i)].getHeight(),
                      static_cast<int>(std::ceil(scaled.getHeight())) + 1);
        }
    }
}

TEST(ZvGlyphCache, JustificationMovesTheTextAndTheResultIsItsEnd)
{
    ZvGlyphCacheEntry entry(testFont(), 1.0f);
    const int w = entry.getStringWidth("12.5");
    juce::Image image(juce::Image::ARGB, 200, 40, true);
    juce::Graphics g(image);
    const struct
    {
        juce::Justification j;
        int extra;
        // Where the text ends when drawn at x = 100. For right-aligned text the extra moves it
        // left by the full amount, for centred text by about half. With w = 20 and an extra of 6,
        // it starts at 100 - 13 = 87 and ends at 107.
        int end;
    } cases[] = {
        {juce::Justification::left, 0, 100 + w},
        {juce::Justification::right, 0, 100},
        {juce::Justification::right, 6, 94},
        {juce::Justification::centred, 0, 100 - w / 2 + w},
        {juce::Justification::horizontallyCentred, 6, 100 - (6 + w) / 2 + w},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry.drawText(g, "12.5", 100, 30, c.j, c.extra), c.end) << c.j.getFlags() << " " << c.extra;
}

TEST(ZvGlyphCache, DrawsTheGlyphsInItsColourAndSkipsOtherCharacters)
{
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        ZvGlyphCacheEntry entry(testFont(20.0f), scale);
        entry.setColour(juce::Colours::red);
        juce::Image image(juce::Image::ARGB, static_cast<int>(120 * scale), static_cast<int>(40 * scale), true);
        {
            juce::Graphics g(image);
            // The context is scaled like the entry, so positions stay unscaled here and are
            // multiplied by the scale when pixels are read below.
            g.addTransform(juce::AffineTransform::scale(scale));
            // A colour the glyphs must ignore; a trace of blue in the result would mean that the
            // context's colour got in.
            g.setColour(juce::Colours::blue);
            EXPECT_EQ(entry.drawText(g, "8x8", 10, 30, juce::Justification::left, 0),
                      10 + entry.getStringWidth("8x8"));
        }
        const int glyph = entry.getStringWidth("8");
        const auto [first, last] = inkColumns(image);
        EXPECT_GE(first, static_cast<int>(10 * scale));
        EXPECT_LE(last, static_cast<int>((10 + 3 * glyph + 1) * scale));
        // The middle cell ("x", as wide as "0") stays empty.
        bool middleInk = false;
        // The range is trimmed by 2 on the left and 1 on the right, so the soft edges of the
        // neighbouring digits do not count. With a glyph 11 wide at scale 1 it covers columns 23
        // to 30.
        for (int x = static_cast<int>((10 + glyph + 2) * scale); x < static_cast<int>((10 + 2 * glyph - 1) * scale); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                middleInk = middleInk || image.getPixelAt(x, y).getAlpha() > 0;
        EXPECT_FALSE(middleInk);
        // Own colour, not the context's.
        bool red = false, blue = false;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
            {
                const auto p = image.getPixelAt(x, y);
                red = red || (p.getAlpha() > 200 && p.getRed() > 200);
                blue = blue || p.getBlue() > 0;
            }
        EXPECT_TRUE(red);
        EXPECT_FALSE(blue);
    }
}

TEST(ZvGlyphCache, TintedGlyphsTakeTheContextColourAndKeepTheirOwnSet)
{
    ZvGlyphCacheEntry plain(testFont(20.0f), 1.0f), tinted(testFont(20.0f), 1.0f);
    tinted.setEnabled(true);
    // Font, colour and scale are the same, so only the tint setting separates the two sets.
    EXPECT_NE(plain.getGlyphs(), tinted.getGlyphs());
    // A tinted set holds plain alpha masks that are filled with the context's colour when drawn;
    // the other has its colour baked into ARGB pixels.
    EXPECT_EQ(tinted.getGlyphs()->images[8].getFormat(), juce::Image::SingleChannel);
    EXPECT_EQ(plain.getGlyphs()->images[8].getFormat(), juce::Image::ARGB);
    for (auto* entry : {&plain, &tinted})
    {
        juce::Image image(juce::Image::ARGB, 60, 40, true);
        {
            juce::Graphics g(image);
            g.setColour(juce::Colours::blue);
            entry->drawText(g, "8", 5, 30, juce::Justification::left, 0);
        }
        bool blue = false, black = false;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
            {
                const auto p = image.getPixelAt(x, y);
                blue = blue || (p.getAlpha() > 200 && p.getBlue() > 200);
                // The plain entry keeps its default black although the context is blue. Requiring
                // a high alpha leaves out the empty background, which also has no blue.
                black = black || (p.getAlpha() > 200 && p.getBlue() < 30);
            }
        EXPECT_EQ(blue, entry == &tinted);
        EXPECT_EQ(black, entry == &plain);
    }
}

TEST(ZvGlyphCache, LastReleaseEmptiesTheCacheAndANewEntryRendersAgain)
{
    // With any other entry alive the cache would not empty below, and the counts would be wrong.
    ASSERT_EQ(ZvGlyphCache::liveEntries(), 0);
    juce::Image first;
    {
        ZvGlyphCacheEntry entry(testFont(), 1.0f);
        entry.setColour(juce::Colours::green); // leaves the black set in the cache
        EXPECT_EQ(ZvGlyphCache::size(), 2u);
        // Holding the image keeps its pixels alive after the cache lets go, so the later
        // comparison cannot be fooled by a new image at the same address.
        first = entry.getGlyphs()->images[3];
    }
    EXPECT_EQ(ZvGlyphCache::liveEntries(), 0);
    EXPECT_EQ(ZvGlyphCache::size(), 0u);
    ZvGlyphCacheEntry again(testFont(), 1.0f);
    again.setColour(juce::Colours::green);
    EXPECT_NE(again.getGlyphs()->images[3], first); // a new image, not the released one
    EXPECT_EQ(again.getGlyphs()->images[3].getWidth(), first.getWidth());
}

TEST(ZvGlyphCache, DegenerateFontsDrawNothingWithoutCrashing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float height : {0.0f, -5.0f, nan, std::numeric_limits<float>::infinity(), 1.0e9f})
    {
        SCOPED_TRACE(height);
        ZvGlyphCacheEntry entry(juce::Font().withHeight(height), 1.0f);
        entry.setScale(nan);
        // A NaN scale falls back to 1 whatever the font height is.
        EXPECT_EQ(entry.getScale(), 1.0f);
        EXPECT_GE(entry.getStringWidth("12"), 0);
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        // The result is not checked; it is enough that drawing returns for such heights.
        entry.drawText(g, "12", 10, 10, juce::Justification::right, 0);
    }
}

TEST(ZvFaderWidget, ScaleNumbersComeFromTheGlyphCache)
{
    for (bool drawn : {false, true})
    {
        ZvFaderWidget f;
        f.setBounds(0, 0, 60, 220);
        f.SetMinValue(-60.0);
        f.SetMaxValue(6.0);
        f.SetDrawnHandle(drawn);
        f.SetTextColor(juce::Colours::white);
        const auto image = paintToImage(f, 2.0f);
        // Read after painting, which is what hands the renderer the scale of the image.
        const auto& renderer = f.GetLabelRenderer();
        // The size follows the widget's width of 60: 60 * 28 / 90 is about 18.7 with the drawn
        // handle and 60 * 15 / 90 = 10 without.
        EXPECT_FLOAT_EQ(renderer.getFont().getHeight(), 60.0f * (drawn ? 28.0f : 15.0f) / 90.0f);
        EXPECT_EQ(renderer.getScale(), 2.0f);
        // Numbers sit at the left edge, right-aligned to the width of "00".
        const int nw = renderer.getStringWidth("00");
        int ink = 0;
        // The label width is in widget units and the image is at scale 2, hence twice as many
        // columns.
        for (int x = 0; x < nw * 2; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
            {
                const auto p = image.getPixelAt(x, y);
                // Counts light, nearly opaque pixels with both red and blue high, which fits the
                // white text. More than 20 are required, so a few stray ones do not pass for
                // numbers.
                ink += p.getAlpha() > 150 && p.getRed() > 150 && p.getBlue() > 150 ? 1 : 0;
            }
        EXPECT_GT(ink, 20) << drawn;
    }
}
