/*
 * Wraps the base's formatting and parsing in a decibel conversion: a gain of 10 shows as 20.
 */
#include "editor/ZvLogParameterTextTransformer.h"

#include <cmath>

juce::String ZvLogParameterTextTransformer::valueToText(double value, int decimals)
{
    return ZvParameterTextTransformer::valueToText(20.0 * std::log10(value), decimals);
}

double ZvLogParameterTextTransformer::textToValue(const juce::String& text, bool& ok)
{
    // The conversion runs whatever the parse reports in ok.
    return std::pow(10.0, ZvParameterTextTransformer::textToValue(text, ok) / 20.0);
}
