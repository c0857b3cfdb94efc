// The fonts made ahead: the look and feel hands them out for sans-serif text, and text measured and drawn with
// them is the text the toolkit's own faces give, whether the warm-up ran to its end or was stopped at once;
// a look and feel on another family, or another font, never gets them.
#include "widgets/style/ZvLookAndFeel.h"
#include "widgets/text/ZvFontWarmUp.h"

#include <gtest/gtest.h>

namespace
{
// Kerned pairs, digits and signs, and characters the warm-up leaves to be loaded when first drawn.
const char* const kSamples[] = {"AVATAR To Wa", "-12.5 dB 0.7 %", "Blend: Dry/Wet", "\xc3\xa9t\xc3\xa9 \xc2\xb5s \xce\xa9"};
const char* const kStyles[] = {"<Regular>", "Regular", "Bold"};

juce::Font sansFont(const char* style) { return juce::Font(juce::Font::getDefaultSansSerifFontName(), style, 14.0f); }

// The face the toolkit's own look and feel makes when nothing was made ahead, on `family` (empty: the
// toolkit's own).
juce::Typeface::Ptr toolkitFace(const juce::Font& font, const juce::String& family)
{
    juce::LookAndFeel_V3 look;
    if (family.isNotEmpty())
        look.setDefaultSansSerifTypefaceName(family);
    return look.getTypefaceForFont(font);
}

void expectSameText(juce::Typeface& made, juce::Typeface& reference, const char* style)
{
    SCOPED_TRACE(style);
    EXPECT_FLOAT_EQ(made.getAscent(), reference.getAscent());
    EXPECT_FLOAT_EQ(made.getDescent(), reference.getDescent());
    for (const char* sample : kSamples)
    {
        const auto text = juce::String::fromUTF8(sample);
        SCOPED_TRACE(sample);
        EXPECT_EQ(made.getStringWidth(text), reference.getStringWidth(text));
        juce::Array<int> madeGlyphs, referenceGlyphs;
        juce::Array<float> madeOffsets, referenceOffsets;
        made.getGlyphPositions(text, madeGlyphs, madeOffsets);
        reference.getGlyphPositions(text, referenceGlyphs, referenceOffsets);
        EXPECT_EQ(madeGlyphs, referenceGlyphs);
        EXPECT_EQ(madeOffsets, referenceOffsets);
        for (const int glyph : madeGlyphs)
        {
            juce::Path madeShape, referenceShape;
            made.getOutlineForGlyph(glyph, madeShape);
            reference.getOutlineForGlyph(glyph, referenceShape);
            EXPECT_TRUE(madeShape == referenceShape) << "glyph " << glyph;
        }
    }
}

class FontWarmUpTest : public testing::Test
{
protected:
    void SetUp() override { ZvFontWarmUp::release(); }
    void TearDown() override { ZvFontWarmUp::release(); }
};
} // namespace

TEST_F(FontWarmUpTest, FacesMadeAheadGiveTheToolkitsTextRunToTheEndOrStoppedAtOnce)
{
    const auto family = ZvFontWarmUp::preferredSansFamily();
    ZvLookAndFeel::getInstance().useSansSerifFamily(family);
    for (const bool stopAtOnce : {false, true})
    {
        SCOPED_TRACE(stopAtOnce ? "stopped at once" : "run to the end");
        ZvFontWarmUp::release();
        ZvFontWarmUp::start();
        if (stopAtOnce)
            ZvFontWarmUp::finish();
        else
            ASSERT_TRUE(ZvFontWarmUp::waitUntilWarm(60000)) << "the warm-up did not end within 60 s";
        if (!stopAtOnce)
        {
            EXPECT_GT(ZvFontWarmUp::glyphsLoaded(), 100);
        }
        for (const char* style : kStyles)
        {
            const auto font = sansFont(style);
            const auto made = ZvFontWarmUp::madeAhead(font, family);
            ASSERT_NE(made, nullptr) << style;
            // The look and feel resolves sans-serif text to it.
            EXPECT_EQ(ZvLookAndFeel::getInstance().getTypefaceForFont(font), made);
            expectSameText(*made, *toolkitFace(font, family), style);
        }
    }
}

TEST_F(FontWarmUpTest, OnlySansSerifTextOfTheChosenFamilyGetsThem)
{
    const auto family = ZvFontWarmUp::preferredSansFamily();
    ZvFontWarmUp::start();
    ZvFontWarmUp::finish();
    const struct
    {
        juce::Font font;
        juce::String family;
        const char* why;
    } cases[] = {
        {sansFont("Regular"), "No Such Family", "a look and feel on another family"},
        {juce::Font(juce::Font::getDefaultSerifFontName(), "Regular", 14.0f), family, "serif text"},
        {juce::Font(juce::Font::getDefaultMonospacedFontName(), "Regular", 14.0f), family, "monospaced text"},
        {sansFont("Italic"), family, "a style not made ahead"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZvFontWarmUp::madeAhead(c.font, c.family), nullptr) << c.why;
    EXPECT_NE(ZvFontWarmUp::madeAhead(sansFont("Bold"), family), nullptr);
}

TEST_F(FontWarmUpTest, AModuleReleaseDropsTheFacesAndALaterStartMakesThemAgain)
{
    EXPECT_TRUE(ZvFontWarmUp::waitUntilWarm(0)) << "nothing runs before a start";
    ZvFontWarmUp::start();
    ZvFontWarmUp::finish();
    const auto family = ZvFontWarmUp::preferredSansFamily();
    const auto first = ZvFontWarmUp::madeAhead(sansFont("Regular"), family);
    ASSERT_NE(first, nullptr);
    // A second start within the same module life does nothing.
    ZvFontWarmUp::start();
    EXPECT_EQ(ZvFontWarmUp::madeAhead(sansFont("Regular"), family), first);
    ZvFontWarmUp::release();
    EXPECT_EQ(ZvFontWarmUp::madeAhead(sansFont("Regular"), family), nullptr);
    ZvFontWarmUp::start();
    const auto again = ZvFontWarmUp::madeAhead(sansFont("Regular"), family);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
}
