/*
 * Turns axis values into short label texts, written into the caller's buffer.
 */
#include "displays/plot/ZvAxisLabels.h"

#include "displays/plot/ZvGraphPlotter.h"

#include <cmath>
#include <cstdio>

void formatFrequencyLabel(double value, char* text)
{
    // The choice falls before rounding, so 999.6 gives "1000" while 1000 gives "1k".
    if (value < 1000.0)
        std::snprintf(text, ZvGraphPlotter::kLabelBufferSize, "%g", std::round(value));
    else
        std::snprintf(text, ZvGraphPlotter::kLabelBufferSize, "%gk", value / 1000.0);
}

void formatGainLabel(double value, char* text)
{
    const double db = 20.0 * std::log10(value);
    // The logarithm of 0 is minus infinity and that of a negative number NaN.
    if (!std::isfinite(db))
    {
        text[0] = 0;
        return;
    }
    const double a = std::round(db);
    if (a != 0.0)
        std::snprintf(text, ZvGraphPlotter::kLabelBufferSize, "%g", std::fabs(a));
    else
        std::snprintf(text, ZvGraphPlotter::kLabelBufferSize, "0");
}
