// The EQ display's analyser switch: a small spectrum glyph with a label, lit (glow) and unlit.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
// Samples a curve with two bumps into a path, strokes it wide and faint when glowing, then thin
// and opaque, and builds the label the same way. The opaque strokes must come last or the glow
// would wash over them.
juce::Image analyzerLogo(bool glow)
{
    const int w = 108, h = 26;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const juce::Colour lit(0xff6ee7ff), dim(0xffd8dde2);
    const juce::Colour ink = glow ? lit : dim;
    juce::Path trace;
    for (int i = 0; i <= 30; ++i)
    {
        const float x = 3.0f + static_cast<float>(i);
        // Pixel rows grow downward, so each bump is subtracted from the base row 18. At i = 11 the
        // tall one lifts the curve to about y = 9; at i = 24 the small one lifts it to about 15.
        const float y = 18.0f - 9.0f * std::exp(-std::pow((static_cast<float>(i) - 11.0f) / 5.0f, 2.0f)) -
                        3.0f * std::exp(-std::pow((static_cast<float>(i) - 24.0f) / 3.0f, 2.0f));
        if (i == 0)
            trace.startNewSubPath(x, y);
        else
            trace.lineTo(x, y);
    }
    if (glow)
        for (float width : {7.0f, 4.5f})
        {
            g.setColour(lit.withAlpha(width > 5.0f ? 0.18f : 0.35f));
            g.strokePath(trace, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    g.setColour(ink);
    g.strokePath(trace, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRect(3.0f, 20.0f, 31.0f, 1.0f);
    g.setFont(juce::Font(12.0f, juce::Font::bold));
    if (glow)
    {
        g.setColour(lit.withAlpha(0.3f));
        for (int d : {-1, 1})
            g.drawText("ANALYZER", 38 + d, 0, w - 40, h, juce::Justification::centredLeft, false);
    }
    g.setColour(ink);
    g.drawText("ANALYZER", 38, 0, w - 40, h, juce::Justification::centredLeft, false);
    return image;
}
} // namespace

bool writeAnalyzerLogos(const juce::File& out)
{
    bool ok = true;
    for (bool glow : {true, false})
    {
        const auto file = out.getChildFile(glow ? "LumiscopeLogoGlow.png" : "LumiscopeLogoNoGlow.png");
        // A JUCE file stream opens an existing file at its end, so the old image has to go first.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        // The write stands before ok, so one failure does not skip the second image.
        ok = stream.openedOk() && juce::PNGImageFormat().writeImageToStream(analyzerLogo(glow), stream) && ok;
    }
    return ok;
}
