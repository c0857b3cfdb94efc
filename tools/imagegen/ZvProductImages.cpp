// The product editor's pictures: the light and dark brushed backgrounds (twice the editor's 775 x 679 units, so
// they stay crisp up to 200 %) and the logo for light and for dark backgrounds (twice its 492 x 108 area).

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Draws four pictures in memory and writes them as PNG files into one output folder. The two
// backgrounds are built pixel by pixel from seeded noise, so a given seed gives the same texture
// on every run. The two logos come from one drawing routine that is handed a different set of
// inks. The drawings share no state beyond the size constants, and the final function runs them in
// turn and combines their results.
bool writePng(const juce::Image& image, const juce::File& file); // ZvImageGenerator.cpp

namespace
{
constexpr int kEditorWidth = 775, kEditorHeight = 679;
constexpr int kLogoWidth = 492, kLogoHeight = 108;
// Factor from units to image pixels: the backgrounds come out at 1550 x 1358 and the logos at 984
// x 216. In logo() the lengths without this factor, such as the stroke widths, are plain image
// pixels and do not follow a change here.
constexpr int kScale = 2;

// Brushed metal: horizontal streaks (noise smeared along the row), a faint row-to-row grain, light falling from
// the top. `level` is the mean grey level (0..1).
juce::Image brushed(float level, float streak, float grain, std::int64_t seed)
{
    const int w = kEditorWidth * kScale, h = kEditorHeight * kScale;
    // Left uncleared, because the loops below write every pixel.
    juce::Image image(juce::Image::RGB, w, h, false);
    // One generator serves the whole picture: w draws for a row's noise, then one for its grain.
    // Adding or reordering draws changes every later row.
    juce::Random random(seed);
    std::vector<float> noise(static_cast<size_t>(w)), smeared(static_cast<size_t>(w));
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        for (auto& n : noise)
            n = random.nextFloat() - 0.5f;
        // Two box passes of different lengths: long soft streaks with a few sharper ones.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Window lengths are 2 * half + 1, so 97 pixels in the first pass and 19 in the
            // second.
            const int half = pass == 0 ? 48 : 9;
            float sum = 0.0f;
            // Fills the window around x = 0. The row wraps round, so -48 reads index 1502; adding
            // w first keeps the remainder from going negative.
            for (int x = -half; x <= half; ++x)
                sum += noise[static_cast<size_t>((x + w) % w)];
            for (int x = 0; x < w; ++x)
            {
                smeared[static_cast<size_t>(x)] = sum / static_cast<float>(2 * half + 1);
                // Slides the window instead of summing it again: with half = 9 at x = 0, index 10
                // enters and index 1541 leaves.
                sum += noise[static_cast<size_t>((x + half + 1) % w)] - noise[static_cast<size_t>((x - half + w) % w)];
            }
            // After each pass the result is back in noise, which is where the second pass and the
            // pixel loop read it.
            noise.swap(smeared);
        }
        const float row = (random.nextFloat() - 0.5f) * grain;
        // Runs from +0.0175 in the top row to nearly -0.0175 in the bottom one.
        const float light = 0.035f * (0.5f - static_cast<float>(y) / static_cast<float>(h));
        for (int x = 0; x < w; ++x)
        {
            const float sheen = 0.012f * std::sin(static_cast<float>(x) / static_cast<float>(w) * juce::MathConstants<float>::pi);
            // With level 0.51, the top left pixel before grain and noise is 0.5275, which becomes
            // grey 135 and blue 138.
            const float v = juce::jlimit(0.0f, 1.0f, level + light + sheen + row + noise[static_cast<size_t>(x)] * streak);
            const auto g = static_cast<juce::uint8>(std::lround(v * 255.0f));
            // A hint of blue in the grey, as anodised aluminium has.
            pixels.setPixelColour(x, y, juce::Colour(g, g, static_cast<juce::uint8>(std::min(255, g + 3))));
        }
    }
    return image;
}

// Traces a sine as 160 straight segments across the full width of the box. The amplitude is a
// share of half the box height, so 0.9 in a box 100 high swings 45 either way; the phase is in
// radians. The swing is subtracted because y grows downwards.
juce::Path sine(juce::Rectangle<float> box, float cycles, float amplitude, float phase)
{
    juce::Path p;
    const int steps = 160;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / steps;
        const float x = box.getX() + t * box.getWidth();
        const float y = box.getCentreY() - amplitude * box.getHeight() * 0.5f *
                                               std::sin(phase + t * cycles * juce::MathConstants<float>::twoPi);
        if (i == 0)
            p.startNewSubPath(x, y);
        else
            p.lineTo(x, y);
    }
    return p;
}

// Filled by position in writeProductImages, so the field order matters: two swapped colours would
// still compile. The emboss colour is for the shifted copies drawn beneath the ring and the
// lettering.
struct LogoInk
{
    juce::Colour text, subtitle, emboss, ring, face, low, high;
    bool glow;
};

// The emblem (two sine traces, the low tone and the second oscillator, in a round window) and the wordmark.
juce::Image logo(const LogoInk& ink)
{
    const int w = kLogoWidth * kScale, h = kLogoHeight * kScale;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    const float margin = 14.0f * kScale;
    // The badge's diameter: 216 - 2 * 28 = 160 pixels.
    const float d = static_cast<float>(h) - 2.0f * margin;
    const float gap = 26.0f * kScale;
    const juce::String subtitleText("ZV  LOW-TONE SYNTHESIZER");

    // The wordmark and subtitle measured first, so that the whole group sits centred in the picture.
    const float wordHeight = d * 0.78f;
    juce::Font word(juce::Font::getDefaultSansSerifFontName(), wordHeight * 1.02f, juce::Font::bold);
    word.setExtraKerningFactor(0.06f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(word, "GROLT", 0.0f, 0.0f);
    juce::Path letters;
    glyphs.createPath(letters);
    // Bounds of the drawn outlines, not of the font's line. Their origin is seldom zero, so the
    // placement below subtracts it.
    const auto letterBox = letters.getBounds();
    juce::Font small(juce::Font::getDefaultSansSerifFontName(), 15.0f * kScale, juce::Font::plain);
    small.setExtraKerningFactor(0.28f);
    const float subtitleWidth = small.getStringWidthFloat(subtitleText);
    const float textWidth = std::max(letterBox.getWidth(), subtitleWidth);
    const float groupWidth = d + gap + textWidth;
    // Rounded so that the badge starts on a whole pixel. A text width of 600 gives a group of 812
    // and a start at 86.
    const float x0 = std::round((static_cast<float>(w) - groupWidth) * 0.5f);

    const juce::Rectangle<float> badge(x0, margin, d, d);
    g.setColour(ink.emboss);
    // Drawn first and two pixels lower, so that the ring covers all but a thin edge of it.
    g.drawEllipse(badge.translated(0.0f, 2.0f).reduced(2.0f), 4.0f);
    g.setColour(ink.face);
    g.fillEllipse(badge.reduced(3.0f));
    g.setColour(ink.ring);
    // The stroke is centred on an inset of 2 and covers insets 0 to 4, which hides the rim of the
    // face at 3.
    g.drawEllipse(badge.reduced(2.0f), 4.0f);
    {
        // Ends the clipping with this block; without it the wordmark would be cut off by the round
        // window.
        juce::Graphics::ScopedSaveState clip(g);
        juce::Path window;
        window.addEllipse(badge.reduced(6.0f));
        g.reduceClipRegion(window);
        const auto traces = badge.reduced(d * 0.12f, d * 0.22f);
        const auto low = sine(traces, 1.0f, 0.9f, 0.0f);
        const auto high = sine(traces, 2.0f, 0.45f, 0.6f);
        if (ink.glow)
        {
            // Both glows go down before either line, so neither dims a trace. The low trace comes
            // last and lies on top where the two cross.
            g.setColour(ink.low.withAlpha(0.25f));
            g.strokePath(low, juce::PathStrokeType(14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour(ink.high.withAlpha(0.25f));
            g.strokePath(high, juce::PathStrokeType(12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setColour(ink.high);
        g.strokePath(high, juce::PathStrokeType(5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour(ink.low);
        g.strokePath(low, juce::PathStrokeType(7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Cap height from the badge's top; the subtitle under the baseline, both from the same left edge.
    const float left = badge.getRight() + gap;
    const auto place = juce::AffineTransform::translation(left - letterBox.getX(), margin - letterBox.getY());
    g.setColour(ink.emboss);
    g.fillPath(letters, place.translated(0.0f, 3.0f));
    g.setColour(ink.text);
    g.fillPath(letters, place);
    // Starts 18 pixels below the letters and ends level with the badge's bottom. The 8 extra
    // pixels of width leave room for the measured text.
    const juce::Rectangle<float> subtitle(left + 2.0f, margin + letterBox.getHeight() + 9.0f * kScale, subtitleWidth + 8.0f,
                                          d - letterBox.getHeight() - 9.0f * kScale);
    g.setFont(small);
    g.setColour(ink.emboss);
    g.drawText(subtitleText, subtitle.translated(0.0f, 2.0f), juce::Justification::centredLeft, false);
    g.setColour(ink.subtitle);
    g.drawText(subtitleText, subtitle, juce::Justification::centredLeft, false);
    return image;
}
} // namespace

bool writeProductImages(const juce::File& out)
{
    bool ok = writePng(brushed(0.51f, 0.22f, 0.012f, 17), out.getChildFile("UIBackground.png"));
    // The call stands before "&& ok", so a failed picture does not stop the later ones from being
    // written, yet the result stays false.
    ok = writePng(brushed(0.30f, 0.16f, 0.010f, 29), out.getChildFile("UIBackgroundDark.png")) && ok;
    const LogoInk forLight{ juce::Colour(0xff1c2024), juce::Colour(0xff2c3238), juce::Colours::white.withAlpha(0.45f),
                            juce::Colour(0xff1c2024), juce::Colour(0xff15191c), juce::Colour(0xff3ddc5a),
                            juce::Colour(0xffffa31a), false };
    const LogoInk forDark{ juce::Colour(0xffeef1f4), juce::Colour(0xffb9c0c7), juce::Colours::black.withAlpha(0.55f),
                           juce::Colour(0xffc9ced3), juce::Colour(0xff0d1012), juce::Colour(0xff00ff44),
                           juce::Colour(0xffffa000), true };
    ok = writePng(logo(forLight), out.getChildFile("GroltLogoForLight.png")) && ok;
    ok = writePng(logo(forDark), out.getChildFile("GroltLogoForDark.png")) && ok;
    return ok;
}
