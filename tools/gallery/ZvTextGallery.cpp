// Gallery page of the glyph-cache text, the dot-matrix text and the LED bars, at scale 1 and 2.

#include "widgets/decoration/ZvDotMatrixFontDrawerWidget.h"
#include "widgets/decoration/ZvLEDBarGraph.h"
#include "widgets/text/ZvGlyphCache.h"

#include <memory>
#include <vector>

namespace
{
// The LED images no resource provides: a green lens and a soft highlight.
juce::Image ledBase()
{
    juce::Image image(juce::Image::ARGB, 40, 24, true);
    juce::Graphics g(image);
    // The gradient is radial from (20, 12) outwards, which is also the middle of the lens,
    // spanning x 3 to 37 and y 4 to 20.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff7cff6a), 20.0f, 12.0f, juce::Colour(0xff1f7a12), 0.0f,
                                           0.0f, true));
    g.fillRoundedRectangle(3.0f, 4.0f, 34.0f, 16.0f, 3.0f);
    return image;
}

juce::Image ledOverlay()
{
    // Same size as ledBase(), so the highlight falls on the upper half of the lens, fading to
    // nothing at y 12, the lens's middle.
    juce::Image image(juce::Image::ARGB, 40, 24, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.6f), 0.0f, 4.0f,
                                           juce::Colours::transparentWhite, 0.0f, 12.0f, false));
    g.fillRoundedRectangle(5.0f, 5.0f, 30.0f, 7.0f, 3.0f);
    return image;
}

class GlyphPanel : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        // Taken from the context, where the page's scale transform is already in force, so the
        // entries are built for 2 pixels per unit on the larger page.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // The three sizes are drawn at 24, 45 and 70, each step being the font height plus 10, and
        // the tinted line follows at 100.
        int y = 24;
        for (float height : {11.0f, 15.0f, 20.0f})
        {
            ZvGlyphCacheEntry entry(juce::Font(height), scale);
            entry.setColour(juce::Colour(0xffe0e6ea));
            entry.drawText(g, "-12.5 | 3:45;6", 8, y, juce::Justification::left, 0);
            entry.drawText(g, "0123456789", getWidth() - 8, y, juce::Justification::right, 0);
            y += static_cast<int>(height) + 10;
        }
        ZvGlyphCacheEntry tinted(juce::Font(18.0f), scale);
        tinted.setEnabled(true);
        g.setColour(juce::Colour(0xffffb000));
        tinted.drawText(g, "tinted 0.5 - 99", getWidth() / 2, y, juce::Justification::horizontallyCentred, 0);
    }
};
} // namespace

// Writes text_leds@<scale>x.png for scales 1 and 2 into the folder; false when a file cannot be written.
bool writeTextAndLEDPages(const juce::File& out);

bool writeTextAndLEDPages(const juce::File& out)
{
    bool ok = true;
    for (float scale : {1.0f, 2.0f})
    {
        juce::Component panel;
        panel.setSize(560, 300);
        // Declared after panel so that the children are destroyed first, while their parent still
        // exists.
        std::vector<std::unique_ptr<juce::Component>> owned;
        // Hands the component to owned and returns a reference that stays good as the vector
        // grows, since the pointers move and the components do not. The casts below rely on
        // getting back the very object passed in.
        auto add = [&](std::unique_ptr<juce::Component> c, juce::Rectangle<int> bounds) -> juce::Component& {
            c->setBounds(bounds);
            panel.addAndMakeVisible(*c);
            owned.push_back(std::move(c));
            return *owned.back();
        };
        add(std::make_unique<GlyphPanel>(), {10, 10, 300, 140});

        auto& matrix = static_cast<ZvDotMatrixFontDrawerWidget&>(
            add(std::make_unique<ZvDotMatrixFontDrawerWidget>(16, 2), {10, 160, 300, 72}));
        matrix.SetText(0, "-12.5 0123456789");
        matrix.SetText(1, "Ab 3.14  -0.001");
        auto& small = static_cast<ZvDotMatrixFontDrawerWidget&>(
            add(std::make_unique<ZvDotMatrixFontDrawerWidget>(6, 1), {10, 240, 150, 46}));
        small.SetText(0, "-6.0");

        int x = 330;
        for (float level : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
        {
            auto& bar = static_cast<ZvLEDBarGraph&>(add(std::make_unique<ZvLEDBarGraph>(), {x, 20, 30, 260}));
            bar.SetImages(ledBase(), ledOverlay());
            bar.SetLitMask(ZvLEDBarGraph::maskForLevel(level, bar.GetLEDCount()));
            x += 44;
        }

        // The 560 by 300 must be kept in step with panel.setSize(), or the page is cut off or
        // padded.
        juce::Image image(juce::Image::ARGB, static_cast<int>(560 * scale), static_cast<int>(300 * scale), true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colour(0xff1c2a35));
            g.addTransform(juce::AffineTransform::scale(scale));
            panel.paintEntireComponent(g, false);
        }
        const auto file = out.getChildFile("text_leds@" + juce::String(static_cast<int>(scale)) + "x.png");
        // FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        // ok is tested last, so scale 2 is written even after a failure at scale 1, which still
        // shows in the result.
        ok = stream.openedOk() && png.writeImageToStream(image, stream) && ok;
    }
    return ok;
}
