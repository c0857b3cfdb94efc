#pragma once

// Shows and takes a linear gain in decibels: 20 log10 of the value on the way out, 10^(dB / 20) on the way in,
// with the base's formatting and parsing.
//
// Threads: message thread only.

#include "widgets/controls/ZvParameterTextTransformer.h"

class ZvLogParameterTextTransformer : public ZvParameterTextTransformer
{
public:
    juce::String valueToText(double value, int decimals) override;
    double textToValue(const juce::String& text, bool& ok) override;
};
