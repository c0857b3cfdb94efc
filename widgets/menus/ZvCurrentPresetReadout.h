#pragma once

// The header field with the current preset's name (the component name): italic while the current preset
// is modified; a click runs the callable its owner installed.
//
// Threads: message thread only.

#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvCurrentPresetReadout : public juce::Component, public juce::SettableTooltipClient, public ZvParentColorSource
{
public:
    ZvCurrentPresetReadout() : ZvParentColorSource(this) {}

    // Message thread: repaints only when the flag changes.
    void SetModified(bool on);
    bool IsModified() const { return modified; }
    // Message thread: takes the callable over; an empty one clears it.
    void SetMouseDownHandler(std::function<void(const juce::MouseEvent&)> handler) { mouseDownHandler = std::move(handler); }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    bool modified = false;
    std::function<void(const juce::MouseEvent&)> mouseDownHandler;
};
