/*
 * Supplies fixed colours from a table and a few plain functions. The style record and the colour
 * index are function-local statics, so all callers share one of each.
 */
#include "widgets/style/ZvUIStyle.h"

ZvUIStyle::ZvUIStyle()
    : colours{juce::Colour(72, 72, 72),    juce::Colour(72, 72, 72),    juce::Colour(38, 57, 71),
              juce::Colour(38, 57, 71),    juce::Colour(38, 57, 71),    juce::Colour(72, 72, 72),
              juce::Colour(255, 255, 255), juce::Colour(255, 255, 255), juce::Colour(8, 25, 39)}
{
}

juce::Colour ZvUIStyle::getColour(int index) const
{
    // The cast turns a negative index into a huge value, so one comparison rejects both ends: -1
    // becomes 4294967295 and yields transparent black.
    if (static_cast<unsigned>(index) < colours.size())
        return colours[static_cast<size_t>(index)];
    return juce::Colour(0x00000000);
}

ZvUIStyle& getSharedUIStyle()
{
    static ZvUIStyle style;
    return style;
}

int& styleColourIndex()
{
    // Handed out by reference: a caller's assignment changes the index that later calls see.
    static int index = 0;
    return index;
}

juce::Colour getHighlightColour(int code)
{
    switch (code)
    {
        case 0: return juce::Colour(0xffff0000);
        case 1: return juce::Colour(0xff0000ff);
        case 2: return juce::Colour(0xff008000);
        case 3: return juce::Colour(0xffffff00);
        default: return juce::Colour(0x00000000);
    }
}

juce::Colour getBlackColour(ZvWidget*) { return juce::Colour(0, 0, 0); }
juce::Colour getMidGreyColour(ZvWidget*) { return juce::Colour(128, 128, 128); }
juce::Colour getLightGreyColour(ZvWidget*) { return juce::Colour(208, 208, 208); }

juce::Colour brightnessScaled(juce::Colour colour, float factor) { return colour.withMultipliedBrightness(factor); }
