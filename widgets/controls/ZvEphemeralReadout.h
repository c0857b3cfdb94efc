#pragma once

// A small value box shown on the top-level component while a control is dragged or turned; it fades out
// over 500 ms after the gesture and then deletes itself.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class ZvEphemeralReadout : public juce::Component, private juce::Timer
{
public:
    ZvEphemeralReadout(juce::Component& owner, const juce::String& text, int width, int height, bool below);

    void paint(juce::Graphics& g) override;
    // Message thread: starts the fade (the readout deletes itself when it ends).
    void startFade();
    // Message thread: one fade step; public for tests.
    void timerCallback() override;
    float getFadeLevel() const { return fadeLevel; }

private:
    float fadeLevel = 1.0f;
    double fadeStart = 0.0;
};
