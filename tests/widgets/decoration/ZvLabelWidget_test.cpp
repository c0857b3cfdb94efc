#include "widgets/decoration/ZvDecorationWidgets.h"

#include <gtest/gtest.h>

// Only web addresses become links; replacing a link (or an empty one) keeps the new address.
TEST(ZvLabelWidget, SetURLKeepsOnlyWebAddresses)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ZvLabelWidget label;
    const struct
    {
        const char* text;
        const char* link;
    } cases[] = { { "https://example.com/manual", "https://example.com/manual" },
                  { "  https://example.com/a  ", "https://example.com/a" },
                  { "http://example.com/a", "" },
                  { "ftp://example.com/file", "" },
                  { "", "" },
                  { "HTTPS://example.com/b", "HTTPS://example.com/b" } };
    for (const auto& c : cases)
    {
        label.SetURL(c.text);
        EXPECT_EQ(label.GetURL().toString(false), juce::String(c.link)) << c.text;
    }
}
