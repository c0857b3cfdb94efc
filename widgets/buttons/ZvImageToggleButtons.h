#pragma once

// Two-state image buttons: the help toggle ("HelpButtonOff.png"/"HelpButtonOn.png") and the listen toggle
// (speaker icons, with light variants for dark backgrounds). Both draw the chosen image into the square
// b = min(W, H) at the top left.
//
// Threads: message thread only.

#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

class ZvHelpToggleButton : public ZvTrackedMultistateButtonWidget
{
public:
    ZvHelpToggleButton();
    void paint(juce::Graphics& g) override;

private:
    juce::Image off, on;
    int imageWidth = 0, imageHeight = 0;
};

class ZvListenToggleButton : public ZvTrackedMultistateButtonWidget
{
public:
    ZvListenToggleButton();
    void paint(juce::Graphics& g) override;
    // Message thread: whether the light icons are used (the base colour is not brighter than 0.5).
    bool UsesLightIcons();

private:
    juce::Image off, on, lightOff, lightOn;
    int imageWidth = 0, imageHeight = 0;
};
