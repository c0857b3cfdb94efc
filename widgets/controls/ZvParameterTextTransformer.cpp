/*
 * Turns numbers into short suffixed text and suffixed text back into numbers, without keeping
 * state between calls. Formatting picks the suffix from the magnitude and rounds afterwards;
 * parsing reads the leading number, then applies the suffix letters as factors. A value that goes
 * through both comes back only as exactly as its shown decimals.
 */
#include "widgets/controls/ZvParameterTextTransformer.h"

#include <cmath>

juce::String ZvParameterTextTransformer::valueToText(double value, int decimals)
{
    // Without this exit infinity would pass the first magnitude test and get an "M".
    if (std::isinf(value))
        return juce::String(value);
    // NaN fails each comparison below and so gets no suffix; 1500 becomes 1.5 with "k", shown as
    // "1.50k" at two decimals.
    const double a = std::abs(value);
    const char* suffix = "";
    double shown = value;
    if (a >= 1e6)
        shown = value / 1e6, suffix = "M";
    else if (a >= 1e3)
        shown = value / 1e3, suffix = "k";
    else if (a > 0.0 && a < 1e-6)
        shown = value * 1e6, suffix = "u";
    else if (a > 0.0 && a < 1e-3)
        shown = value * 1e3, suffix = "m";
    juce::String text(shown, decimals);
    // A value that rounds to zero (-0.0, -0.001 at two decimals) shows no minus.
    if (text.startsWithChar('-') && !text.containsAnyOf("123456789"))
        text = text.substring(1);
    return text + suffix;
}

namespace
{
// The text starts (after blanks) with a number: a sign, then a digit, a point and a digit, or "inf".
bool startsWithNumber(const juce::String& t)
{
    auto p = t.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (juce::CharacterFunctions::isDigit(*p))
        return true;
    if (*p == '.')
        return juce::CharacterFunctions::isDigit(p[1]);
    return juce::String(p).startsWithIgnoreCase("inf");
}
} // namespace

double ZvParameterTextTransformer::textToValue(const juce::String& text, bool& ok)
{
    const auto t = text.replaceCharacter(',', '.').trim();
    ok = startsWithNumber(t);
    if (!ok)
        return 0.0;
    // Reading stops where the number ends, so "1.5k" gives 1.5 here and the loop makes it 1500.
    double value = t.getDoubleValue();
    for (int i = t.length(); --i >= 0;)
    {
        switch (t[i])
        {
            case 'k':
            case 'K': value *= 1e3; break;
            case 'M': value *= 1e6; break;
            case 'm': value *= 1e-3; break;
            case 'u': value *= 1e-6; break;
            default: break;
        }
    }
    return value;
}
