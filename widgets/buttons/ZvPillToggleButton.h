#pragma once

// A two-state rounded pill drawn by the pill routines, flat or bevelled, with its name or a glyph; also the
// segments of the radio selector.
//
// Threads: message thread only.

#include "widgets/buttons/IIdealWidthComputer.h"
#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

#include <functional>

class ZvPillToggleButton : public ZvTrackedMultistateButtonWidget, public IIdealWidthComputer
{
public:
    // Draws into the glyph area; the last argument is the button's state.
    using GlyphPainter = std::function<void(juce::Graphics&, juce::Rectangle<int>, unsigned int)>;

    ZvPillToggleButton();

    // Message thread: 0 white, 1 red, 2 blue, 3 green, 4 amber, 5 violet, 6 cyan; other indices are ignored.
    void SetColorIndex(int index);
    int GetColorIndex() const { return colorIndex; }
    static juce::Colour TableColour(int index);
    void SetOnColor(juce::Colour colour);
    void SetOffColor(juce::Colour colour);
    juce::Colour GetOnColor() const { return onColour; }
    juce::Colour GetOffColor() const { return offColour; }
    void SetInset(int pixels);
    int GetInset() const { return inset; }
    // Bit 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: that corner stays square.
    void SetShapeFlags(int flags);
    int GetShapeFlags() const { return shapeFlags; }
    void SetShowLabel(bool on);
    void SetGlyphBackground(bool on);
    void SetFlatStyle(bool on);
    bool GetFlatStyle() const { return flat; }
    void SetGlyphPainter(GlyphPainter painter);

    // Message thread: 2 on, 1 a stateless button held, 0 otherwise (also on but disabled).
    int CurrentLook();
    // Message thread: the pill's area inside the drawing bounds.
    juce::Rectangle<int> PillArea();
    int computeIdealWidth(int height) override;
    void paint(juce::Graphics& g) override;

private:
    int colorIndex = 0;
    juce::Colour onColour{255, 255, 255};
    juce::Colour offColour{211, 211, 211};
    GlyphPainter glyphPainter;
    int shapeFlags = 0;
    bool showLabel = true;
    bool flat = false;
    bool glyphBackground = true;
    int inset = 4;
};
