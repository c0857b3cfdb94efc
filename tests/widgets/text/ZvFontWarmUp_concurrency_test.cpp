// Text measured on the message thread while the fonts are still being made ahead waits for the warm-up:
// the toolkit's font code never runs on both threads at once (ThreadSanitizer watches this binary).
#include "widgets/style/ZvLookAndFeel.h"
#include "widgets/text/ZvFontWarmUp.h"

#include <gtest/gtest.h>

TEST(FontWarmUpConcurrency, TextMeasuredAtOnceAfterTheStartWaitsForTheWarmUp)
{
    const juce::String text("Blend -12.5 dB AVATAR");
    for (const char* style : {"Regular", "Bold", "Italic"})
    {
        SCOPED_TRACE(style);
        ZvFontWarmUp::release();
        ZvFontWarmUp::start();
        const juce::Font font(juce::Font::getDefaultSansSerifFontName(), style, 14.0f);
        const auto face = ZvLookAndFeel::getInstance().getTypefaceForFont(font);
        ASSERT_NE(face, nullptr);
        EXPECT_GT(face->getStringWidth(text), 0.0f);
        // It waited for the warm-up: regular and bold text use the faces made ahead (this look and feel is on
        // the toolkit's own family).
        if (juce::String(style) != "Italic" && ZvFontWarmUp::preferredSansFamily().isEmpty())
        {
            EXPECT_EQ(face, ZvFontWarmUp::madeAhead(font, {}));
        }
    }
    ZvFontWarmUp::release();
}
