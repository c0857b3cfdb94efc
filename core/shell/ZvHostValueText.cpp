/*
 * Finds the shortest decimal that a host's single-precision value could have come from, by
 * rounding to more and more digits until the candidate normalizes back to the same float.
 */
#include "core/shell/ZvHostValueText.h"

#include "core/framework/IVekPlugIn.h"

#include <charconv>
#include <cmath>

namespace
{
// value rounded to digits significant decimal digits: the double nearest to that decimal.
double roundToDigits(double value, int digits)
{
    char text[40];
    // Scientific precision counts digits after the point, hence digits - 1: -12.3456 at 3 digits
    // is written as -1.23e+01 and read back as -12.3.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
    double rounded = value;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, rounded);
    return rounded;
}
}

double plainValueForHostText(const IVekPlugIn& plugIn, int index, double normalized)
{
    const double value = plugIn.normalizedToValue(index, normalized);
    if (plugIn.getTaper(index) == kVekTaperStepped || plugIn.getValueNames(index) != nullptr
        || !std::isfinite(value) || !std::isfinite(normalized))
        return value;

    const float single = float(normalized);
    const auto sameFloat = [&](double candidate) {
        return float(plugIn.valueToNormalized(index, candidate)) == single;
    };
    // Zero needs its own test: rounding -1e-5 to significant digits never reaches 0.
    if (plugIn.getMinimum(index) <= 0.0 && plugIn.getMaximum(index) >= 0.0 && sameFloat(0.0))
        return 0.0;
    for (int digits = 1; digits <= 6; ++digits)
    {
        const double rounded = roundToDigits(value, digits);
        // Rounding can leave the range: with a maximum of 9.6, 9.6 at one digit becomes 10.
        if (rounded >= plugIn.getMinimum(index) && rounded <= plugIn.getMaximum(index) && sameFloat(rounded))
            return rounded;
    }
    return value;
}
