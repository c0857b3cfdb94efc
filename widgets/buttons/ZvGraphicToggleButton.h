#pragma once

// A two-state button drawn from the "ZvButton" image set (off, pressed, one coloured variant for on) with
// its name or a glyph on top.
//
// Threads: message thread only.

#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

#include <functional>

class ZvGraphicToggleButton : public ZvTrackedMultistateButtonWidget
{
public:
    // Draws into the glyph area; the last argument is the button's state.
    using GlyphPainter = std::function<void(juce::Graphics&, juce::Rectangle<int>, unsigned int)>;

    // The text drawn over an a x a square and its font height.
    struct Label
    {
        juce::String text;
        float height = 0.0f;
    };

    ZvGraphicToggleButton();

    // Message thread: 0 pressed, 1 red, 2 blue, 3 green, 4 yellow; other indices are ignored.
    void SetColorVariant(int index);
    int GetColorVariant() const { return colorVariant; }
    void SetAbbreviateWhenSmall(bool on);
    bool GetAbbreviateWhenSmall() const { return abbreviateWhenSmall; }
    void SetGlyphPainter(GlyphPainter painter);
    // Message thread: which of the four images paint uses now (0 off, 1 pressed, 2 on).
    int CurrentImageIndex();
    void paint(juce::Graphics& g) override;

    // The name one or two characters long at b x 24, longer at b x 14 (b = a / 45); under 10 pixels with
    // abbreviation only the first character at b x 24.
    static Label ComputeLabel(const juce::String& name, int a, bool abbreviate);
    static const char* VariantImageName(int index);

private:
    int colorVariant = 0;
    juce::Image images[4];
    int imageHeight = 0;
    int imageWidth = 0;
    GlyphPainter glyphPainter;
    bool abbreviateWhenSmall = true;
};
