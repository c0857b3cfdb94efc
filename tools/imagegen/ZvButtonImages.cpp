// The square "ZvButton" set (a raised face, its pressed form and four lit colours) and the frames of a
// two-position toggle switch and a four-position rotary switch.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Declared outside the unnamed namespace so that it links to the definition in the other source
// file; the signature must stay the same in both.
bool writePng(const juce::Image& image, const juce::File& file); // ZvImageGenerator.cpp

namespace
{
constexpr int kButtonSize = 90;

// A rounded square cap in a bezel; `lit` colours the cap as a lamp, `pressed` sinks it.
juce::Image squareButton(juce::Colour cap, bool pressed, bool lit)
{
    const int s = kButtonSize;
    juce::Image image(juce::Image::ARGB, s, s, true);
    juce::Graphics g(image);
    const auto b = juce::Rectangle<float>(static_cast<float>(s), static_cast<float>(s)).reduced(3.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1a1c1e), 0.0f, b.getY(), juce::Colour(0xff4a4f54), 0.0f,
                                           b.getBottom(), false));
    g.fillRoundedRectangle(b, 10.0f);
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.drawRoundedRectangle(b, 10.0f, 1.5f);
    // The bezel b spans 3 to 87, so a released face covers 10 to 80. A pressed one is 66 wide and
    // sits 1.5 lower, from 13.5 to 79.5, which shows more bezel above it than below.
    const auto face = b.reduced(pressed ? 9.0f : 7.0f).translated(0.0f, pressed ? 1.5f : 0.0f);
    // Lit wins over pressed here: a lit cap takes the same two shades either way, and only an
    // unlit cap flattens its contrast when pressed.
    const auto top = lit ? cap.brighter(0.45f) : cap.brighter(pressed ? 0.05f : 0.35f);
    const auto bottom = lit ? cap.darker(0.25f) : cap.darker(pressed ? 0.15f : 0.45f);
    // Swapping the two ends puts the dark shade on top when pressed, so the face reads as hollow
    // instead of raised. This applies to lit caps too.
    g.setGradientFill(juce::ColourGradient(pressed ? bottom : top, 0.0f, face.getY(), pressed ? top : bottom, 0.0f,
                                           face.getBottom(), false));
    g.fillRoundedRectangle(face, 7.0f);
    if (lit)
    {
        // Radial glow whose radius is half the face width. It fades to the cap's own colour at
        // zero alpha, so the corners beyond that radius keep the plain shading.
        g.setGradientFill(juce::ColourGradient(cap.brighter(0.9f).withAlpha(0.7f), face.getCentreX(), face.getCentreY(),
                                               cap.withAlpha(0.0f), face.getRight(), face.getCentreY(), true));
        g.fillRoundedRectangle(face, 7.0f);
    }
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(pressed ? 0.12f : 0.3f), 0.0f, face.getY(),
                                           juce::Colours::white.withAlpha(0.0f), 0.0f, face.getCentreY(), false));
    // The sheen covers just the upper half of the face, and its gradient reaches zero alpha at the
    // face's centre line, so the lower edge of this shape does not show.
    g.fillRoundedRectangle(face.withHeight(face.getHeight() * 0.5f).reduced(3.0f, 1.0f), 5.0f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawRoundedRectangle(face, 7.0f, 1.0f);
    return image;
}

// A bat-handle toggle on a round nut, pointing up (on) or down (off).
juce::Image toggleSwitch(bool on)
{
    const int w = 60, h = 100;
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    const juce::Rectangle<float> plate(4.0f, 4.0f, w - 8.0f, h - 8.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffb9bec3), 0.0f, plate.getY(), juce::Colour(0xff6c7176), 0.0f,
                                           plate.getBottom(), false));
    g.fillRoundedRectangle(plate, 6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawRoundedRectangle(plate, 6.0f, 1.2f);
    const float cx = w * 0.5f, cy = h * 0.5f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe8eaec), cx - 8.0f, cy - 8.0f, juce::Colour(0xff50555a),
                                           cx + 10.0f, cy + 10.0f, true));
    g.fillEllipse(cx - 15.0f, cy - 15.0f, 30.0f, 30.0f);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawEllipse(cx - 15.0f, cy - 15.0f, 30.0f, 30.0f, 1.0f);
    // Rows grow downward, so -1 points up. The handle's end is at 50 - 34 = 16 when on and at 84
    // when off.
    const float dir = on ? -1.0f : 1.0f;
    juce::Path bat;
    bat.startNewSubPath(cx - 4.0f, cy);
    bat.lineTo(cx - 7.0f, cy + dir * 34.0f);
    bat.lineTo(cx + 7.0f, cy + dir * 34.0f);
    bat.lineTo(cx + 4.0f, cy);
    bat.closeSubPath();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff4f5f6), cx - 6.0f, 0.0f, juce::Colour(0xff7a7f84), cx + 7.0f,
                                           0.0f, false));
    g.fillPath(bat);
    // Rounds off the flat end of the bat. It reuses the gradient set for the bat, so shaft and tip
    // shade alike from left to right.
    g.fillEllipse(cx - 8.0f, cy + dir * 34.0f - 5.0f, 16.0f, 10.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.strokePath(bat, juce::PathStrokeType(1.0f));
    g.drawEllipse(cx - 8.0f, cy + dir * 34.0f - 5.0f, 16.0f, 10.0f, 1.0f);
    g.setColour(on ? juce::Colour(0xffffb030) : juce::Colour(0xff3a3f44));
    // The lamp sits at the end the handle points to and overlaps the tip: on, it covers rows 10 to
    // 16 while the tip covers 11 to 21. It is drawn last to stay visible.
    g.fillEllipse(cx - 3.0f, on ? 10.0f : h - 16.0f, 6.0f, 6.0f);
    return image;
}

// A pointer knob over four marked positions, at `step` of them.
juce::Image rotarySwitch(int step)
{
    const int s = 100;
    juce::Image image(juce::Image::ARGB, s, s, true);
    juce::Graphics g(image);
    const float c = s * 0.5f;
    for (int i = 0; i < 4; ++i)
    {
        // Angles run clockwise from straight up, hence sin for x and minus cos for y. Step 0 is at
        // -135 degrees, which lands near (20, 80), the lower left; the others follow at -45, 45
        // and 135.
        const float a = juce::degreesToRadians(-135.0f + 90.0f * static_cast<float>(i));
        g.setColour(i == step ? juce::Colour(0xffffb030) : juce::Colour(0xff9aa0a6));
        g.fillEllipse(c + std::sin(a) * 42.0f - 3.5f, c - std::cos(a) * 42.0f - 3.5f, 7.0f, 7.0f);
    }
    const auto body = juce::Rectangle<float>(c - 30.0f, c - 30.0f, 60.0f, 60.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(body.translated(0.0f, 2.5f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a6066), c, body.getY(), juce::Colour(0xff1c1f22), c,
                                           body.getBottom(), false));
    g.fillEllipse(body);
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    g.drawEllipse(body.reduced(1.5f), 1.0f);
    // Must use the same angle formula as the dots above, or the pointer would miss the highlighted
    // one. The line runs from 8 to 26 pixels out, inside the body's radius of 30.
    const float a = juce::degreesToRadians(-135.0f + 90.0f * static_cast<float>(step));
    g.setColour(juce::Colours::white);
    g.drawLine(c + std::sin(a) * 8.0f, c - std::cos(a) * 8.0f, c + std::sin(a) * 26.0f, c - std::cos(a) * 26.0f, 4.0f);
    return image;
}
} // namespace

// Tries every image even after a failure, since each write stands to the left of ok, and returns
// false if at least one could not be written. Existing files of the same names are replaced.
bool writeButtonImages(const juce::File& out)
{
    const juce::Colour grey(0xff8d9399);
    bool ok = writePng(squareButton(grey, false, false), out.getChildFile("ZvButton.png"));
    ok = writePng(squareButton(grey, true, false), out.getChildFile("ZvButton_Pressed.png")) && ok;
    const struct
    {
        const char* name;
        juce::uint32 colour;
    } lit[] = {{"ZvButton_Red.png", 0xffe0342c}, {"ZvButton_Blue.png", 0xff2f7fe0},
               {"ZvButton_Green.png", 0xff2fbf4a}, {"ZvButton_Yellow.png", 0xfff2c230}};
    // The coloured caps are drawn both pressed and lit, so there is no lit image of a raised cap
    // in this set.
    for (const auto& l : lit)
        ok = writePng(squareButton(juce::Colour(l.colour), true, true), out.getChildFile(l.name)) && ok;
    ok = writePng(toggleSwitch(false), out.getChildFile("ZvToggleSwitch_0.png")) && ok;
    ok = writePng(toggleSwitch(true), out.getChildFile("ZvToggleSwitch_1.png")) && ok;
    // The step number becomes part of the file name, giving ZvRotarySwitch_0.png to
    // ZvRotarySwitch_3.png in clockwise order from the lower left.
    for (int i = 0; i < 4; ++i)
        ok = writePng(rotarySwitch(i), out.getChildFile("ZvRotarySwitch_" + juce::String(i) + ".png")) && ok;
    return ok;
}
