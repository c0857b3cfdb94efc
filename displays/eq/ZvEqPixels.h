#pragma once

// Saturating conversions of plot coordinates and slot values to integers: a non-finite or huge value never
// reaches an integer conversion. NaN gives the off-screen value -10000.
//
// Thread: any (pure).

#include <cmath>
#include <cstdint>

namespace zveq
{
inline int32_t toInt32(double v)
{
    if (std::isnan(v))
        return -10000;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return static_cast<int32_t>(-2147483647 - 1);
    return static_cast<int32_t>(v);
}

inline int64_t toInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return static_cast<int64_t>(9.2e18);
    if (v <= -9.2e18)
        return static_cast<int64_t>(-9.2e18);
    return static_cast<int64_t>(v);
}

// Pixel positions: truncated, limited to +-1e6 so that later sums cannot overflow.
inline int32_t toPixel(double v)
{
    if (std::isnan(v))
        return -10000;
    return static_cast<int32_t>(std::fmax(-1.0e6, std::fmin(1.0e6, v)));
}
} // namespace zveq
