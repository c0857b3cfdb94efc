#pragma once

// The value-to-position law shared by the meter bar and its scale, so that a label sits exactly where a bar
// of the same length reaches its level. Single precision where the operands are float.
//
// Thread: any (plain value type).

#include <cstdint>

struct ZvMeterScaleLaw
{
    float max = 2.0f;
    float min = 0.001f;
    std::uint8_t ratioLaw = 0;

    // 0 at the near edge, 1 at max. Ratio law: log10(v/min)/log10(max/min) within [0, 1]; default law:
    // log10(v * 10000 + 1). A value that is not a number, or below the default law's domain, gives 0.
    double scale(float v) const;
    // Pixels from the near edge for a length of L pixels: nearest integer, within 0 .. L.
    int pos(float v, int length) const;
    // The value whose scale is t: the inverse of the active law.
    float inverse(double t) const;
};
