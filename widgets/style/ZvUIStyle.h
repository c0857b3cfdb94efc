#pragma once

// The shared style record: the house colour table read by index, the highlight colours and the fixed
// colour callbacks of meter widgets.
//
// Threads: message thread only; the record's first construction is thread-safe.

#include <juce_graphics/juce_graphics.h>

#include <vector>

class ZvUIStyle
{
public:
    ZvUIStyle();

    // Message thread: the table entry for index < 9 (unsigned comparison), else transparent black.
    juce::Colour getColour(int index) const;
    // Message thread: the number of table entries (9).
    int getNumColours() const { return static_cast<int>(colours.size()); }

private:
    std::vector<juce::Colour> colours;
};

// Message thread: the one style record of the process (built on first call, destroyed at unload).
ZvUIStyle& getSharedUIStyle();

// Message thread: the table index that the look and feel draws call-out boxes with; 0 at load.
int& styleColourIndex();

// Message thread: a parameter highlight colour: 0 red, 1 blue, 2 green, 3 yellow, other transparent black.
juce::Colour getHighlightColour(int code);

class ZvWidget;
// Message thread: default colour callbacks of meter and calibration widgets.
juce::Colour getBlackColour(ZvWidget*);
juce::Colour getMidGreyColour(ZvWidget*);
juce::Colour getLightGreyColour(ZvWidget*);

// Message thread: the colour with its brightness multiplied by factor, capped at 1.
juce::Colour brightnessScaled(juce::Colour colour, float factor);
