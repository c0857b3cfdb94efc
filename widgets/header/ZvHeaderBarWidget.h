#pragma once

// A plain header-bar field: a grey button face with the component's name centred on it.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"

class ZvHeaderBarWidget : public ZvWidget
{
public:
    ZvHeaderBarWidget() = default;
    ~ZvHeaderBarWidget() override = default;

    void paint(juce::Graphics& g) override;
    // Message thread: the width of the label as last drawn.
    float GetTextWidth() const { return textWidth; }

    // The face of the fields and menus: grey 192 shaded toward 0.85 of its brightness.
    static void drawFace(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour base, bool pressed);
    // Draws `text` centred at height / 20 x 15 and returns its width.
    static float drawLabel(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour,
                           bool italic = false);

protected:
    float textWidth = 0.0f;
};
