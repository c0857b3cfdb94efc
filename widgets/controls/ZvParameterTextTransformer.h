#pragma once

// Formats values with engineering suffixes ("k", "M", "m", "u") and parses typed text back.
//
// Threads: message thread only.

#include <juce_core/juce_core.h>

class ZvParameterTextTransformer
{
public:
    virtual ~ZvParameterTextTransformer() = default;

    // Message thread: the value with `decimals` decimals and a suffix; infinity without one. A value that shows
    // as zero shows no minus ("0.00", never "-0.00").
    virtual juce::String valueToText(double value, int decimals);
    // Message thread: the leading number (with "inf"), scaled by every suffix letter in the text from last to
    // first; "," counts as "."; ok is false (and the answer 0) for a text that does not start with a number.
    virtual double textToValue(const juce::String& text, bool& ok);
};
