#pragma once

// The two-state lamp toggle: a lamp ellipse in the lamp colour (dimmed when off) under "pushbutton.png",
// and its name.
//
// Threads: message thread only.

#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

struct ZvToggleButtonStyle
{
    std::int32_t red = 255, green = 128, blue = 0, alpha = 255;
};

class ZvToggleButton : public ZvTrackedMultistateButtonWidget
{
public:
    explicit ZvToggleButton(const ZvToggleButtonStyle* style = nullptr);

    void SetLampColour(juce::Colour c) { lampColour = c; repaint(); }
    juce::Colour GetLampColour() const { return lampColour; }
    void paint(juce::Graphics& g) override;

private:
    juce::Colour lampColour{255, 128, 0};
    juce::Image face;
};

// A toggle that shows its name and lights in the text colour when on.
class ZvTextToggleButton : public ZvTrackedMultistateButtonWidget
{
public:
    ZvTextToggleButton();
    void paint(juce::Graphics& g) override;
};
