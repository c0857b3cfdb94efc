// The maker's marks: the small square logo of the view header (32 units, drawn at twice that) and the 128-unit
// logo of the about page, for dark backgrounds. A rounded badge in the accent blue carrying two sine strokes,
// the product's two oscillators.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <tuple>

bool writePng(const juce::Image& image, const juce::File& file); // ZvImageGenerator.cpp

namespace
{
juce::Image makerMark(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    const float s = static_cast<float>(size);
    const auto badge = juce::Rectangle<float>(0.0f, 0.0f, s, s).reduced(s * 0.04f);
    const float corner = s * 0.22f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF6AA6E0), badge.getX(), badge.getY(),
                                           juce::Colour(0xFF2F5F96), badge.getX(), badge.getBottom(), false));
    g.fillRoundedRectangle(badge, corner);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.drawRoundedRectangle(badge.reduced(s * 0.01f), corner, std::max(1.0f, s * 0.02f));

    const auto wave = badge.reduced(s * 0.16f, s * 0.26f);
    for (const auto& [cycles, amplitude, alpha, width] :
         { std::tuple{ 1.0f, 0.5f, 1.0f, 0.075f }, std::tuple{ 2.0f, 0.28f, 0.6f, 0.05f } })
    {
        juce::Path p;
        for (int i = 0; i <= 96; ++i)
        {
            const float t = static_cast<float>(i) / 96.0f;
            const float x = wave.getX() + t * wave.getWidth();
            const float y = wave.getCentreY() -
                            amplitude * wave.getHeight() * std::sin(t * cycles * juce::MathConstants<float>::twoPi);
            i == 0 ? p.startNewSubPath(x, y) : p.lineTo(x, y);
        }
        g.setColour(juce::Colours::white.withAlpha(alpha));
        g.strokePath(p, juce::PathStrokeType(s * width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return image;
}
} // namespace

bool writeMakerLogos(const juce::File& out)
{
    bool ok = writePng(makerMark(64), out.getChildFile("ZvLogo_Vertical_NoText_small.png"));
    ok = writePng(makerMark(256), out.getChildFile("ZvLogo_128x128ForDark.png")) && ok;
    return ok;
}
