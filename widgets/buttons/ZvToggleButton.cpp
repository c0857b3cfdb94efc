/*
 * Paints two kinds of two-state button whose presses and state are handled by the multistate base
 * class. One draws a lamp under a face image, the other a rounded box that swaps its colours. Both
 * paint methods only read the state, so a change shows at the next repaint.
 */
#include "widgets/buttons/ZvToggleButton.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/resources/ZvResources.h"

ZvToggleButton::ZvToggleButton(const ZvToggleButtonStyle* style)
{
    // The base class starts with three states; with two, a forward and a backward step land on the
    // same state.
    SetStateCount(2);
    // The casts keep the low eight bits of each channel, so 256 becomes 0. Without a style the
    // default lamp colour stays.
    if (style != nullptr)
        lampColour = juce::Colour(static_cast<juce::uint8>(style->red), static_cast<juce::uint8>(style->green),
                                  static_cast<juce::uint8>(style->blue), static_cast<juce::uint8>(style->alpha));
    face = loadResourceImage("pushbutton.png");
}

void ZvToggleButton::paint(juce::Graphics& g)
{
    const auto bounds = GetDrawingBounds(0).toFloat();
    const float b = std::min(bounds.getWidth(), bounds.getHeight());
    const auto square = juce::Rectangle<float>(b, b).withCentre(bounds.getCentre());
    const bool on = state != 0;
    const float lamp = 0.7f * b;
    const auto lampArea = juce::Rectangle<float>(lamp, lamp).withCentre(square.getCentre());
    const auto lampColourNow = on ? lampColour : lampColour.withBrightness(0.1f);
    g.setColour(lampColourNow);
    g.fillEllipse(lampArea);
    if (on)
    {
        juce::ColourGradient glow(lampColour.brighter(0.6f), lampArea.getCentreX(), lampArea.getCentreY(),
                                  lampColour.withAlpha(0.0f), lampArea.getRight(), lampArea.getCentreY(), true);
        g.setGradientFill(glow);
        g.fillEllipse(lampArea.expanded(b * 0.05f));
    }
    const float o = isEnabled() ? (pressed && pressedInside ? 0.8f : 1.0f) : 0.5f;
    if (face.isValid())
    {
        // The opacity is cut to a whole step of 255: a disabled button's 0.5 gives 127.5, then
        // 127, so about 0.498.
        g.setOpacity(static_cast<float>(static_cast<int>(o * 255.0f)) / 255.0f);
        g.drawImage(face, square);
        g.setOpacity(1.0f);
    }
    else
    {
        g.setColour(juce::Colours::black.withAlpha(0.6f * o));
        g.drawEllipse(lampArea, 1.0f);
    }
    const auto name = getName();
    if (name.isNotEmpty())
    {
        // The text scales with the square: at b = 110 a single character is 36 high and a longer
        // name 26.
        const float height = b / 55.0f * (name.length() == 1 ? 18.0f : 13.0f);
        g.setColour(on ? juce::Colours::black.withAlpha(0.8f) : juce::Colours::white.withAlpha(0.8f));
        g.setFont(juce::Font(height, juce::Font::bold));
        g.drawText(name, square, juce::Justification::centred, false);
    }
}

ZvTextToggleButton::ZvTextToggleButton() { SetStateCount(2); }

void ZvTextToggleButton::paint(juce::Graphics& g)
{
    // Half a pixel inwards centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the bounds.
    const auto r = GetDrawingBounds(0).toFloat().reduced(0.5f);
    const bool on = state != 0;
    g.setColour(on ? GetTextColor().withAlpha(0.85f) : GetBaseColor().darker(0.3f));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(GetTextColor().withAlpha(0.5f));
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
    g.setColour(on ? GetBaseColor() : GetTextColor());
    g.setFont(GetWidgetFont());
    g.drawText(getName(), r, juce::Justification::centred, false);
}
