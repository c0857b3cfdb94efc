/*
 * Converts a level to a logarithmic scale value and on to a pixel position, and back; pos divides
 * by the scale of max, so max lands on the full length.
 */
#include "displays/meters/ZvMeterScaleLaw.h"

#include <algorithm>
#include <cmath>

double ZvMeterScaleLaw::scale(float v) const
{
    if (std::isnan(v))
        return 0.0;
    if (ratioLaw)
    {
        if (v < min)
            return 0.0;
        if (v > max)
            return 1.0;
        const float span = std::log10(max / min);
        return span > 0.0f ? double(std::log10(v / min) / span) : 0.0;
    }
    const float s = std::log10(v * 10000.0f + 1.0f);
    return std::isnan(s) ? 0.0 : double(s);
}

int ZvMeterScaleLaw::pos(float v, int length) const
{
    const double full = scale(max);
    if (!(full > 0.0) || length <= 0)
        return 0;
    // With the default law, max 2 and 200 pixels this is about 46.5, so level 1 with scale 4.00004
    // lands on pixel 186.
    const float pixelsPerUnit = float(length / full);
    const double p = scale(v) * pixelsPerUnit;
    if (!(p > 0.0))
        return 0;
    if (p >= double(length))
        return length;
    return int(std::lround(p));
}

// t is not clamped: a value above scale(max) returns a level above max.
float ZvMeterScaleLaw::inverse(double t) const
{
    if (ratioLaw)
        return float(double(min) * std::pow(double(max) / double(min), t));
    return float((std::pow(10.0, t) - 1.0) / 10000.0);
}
