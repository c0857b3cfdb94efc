#include "widgets/controls/ZvParameterTextTransformer.h"

#include <cmath>

juce::String ZvParameterTextTransformer::valueToText(double value, int decimals)
{
    if (std::isinf(value))
        return juce::String(value);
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
    return juce::String(shown, decimals) + suffix;
}

double ZvParameterTextTransformer::textToValue(const juce::String& text, bool& ok)
{
    ok = true;
    const auto t = text.replaceCharacter(',', '.').trim();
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
