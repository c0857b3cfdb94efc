/*
 * Builds a zero-filled analysis window: prepare clears the whole array, writes the chosen shape
 * into its first M values and scales those so that they sum to M for any shape that is not all
 * zero.
 */
#include "displays/maths/FourierWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int fourierWindowType = fourierWindowDefaultType;

namespace
{
double windowValue(int type, int32_t n, int32_t m) noexcept
{
    // Dividing by m rather than m - 1 makes the shape periodic: value m would repeat value 0 and
    // is left out.
    const double x = 2.0 * std::numbers::pi * n / m;
    constexpr double pi = std::numbers::pi;
    switch (type)
    {
    case 0: return 1.0;
    case 1: return 1.0 - std::abs(1.0 - 2.0 * n / static_cast<double>(m));
    case 2: return 0.5 * (1.0 - std::cos(x));
    case 3: return 0.54 + 0.46 * std::cos(x - pi);
    case 4: return 0.42 + 0.5 * std::cos(x - pi) + 0.08 * std::cos(2.0 * (x - pi));
    case 5: return 0.3635819 - 0.4891775 * std::cos(x) + 0.1365995 * std::cos(2.0 * x) - 0.0106411 * std::cos(3.0 * x);
    case 6: return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
    default: return 0.0;
    }
}
}

void FourierWindow::prepare(int32_t transformSize, int32_t zeroFillShift, int type)
{
    size = transformSize;
    shift = zeroFillShift;
    window.resize(static_cast<size_t>(std::max(transformSize, 0)));
    std::fill(window.begin(), window.end(), 0.0f);
    const int32_t m = windowLength();
    double sum = 0.0;
    for (int32_t n = 0; n < m; ++n)
    {
        window[static_cast<size_t>(n)] = static_cast<float>(windowValue(type, n, m));
        sum += window[static_cast<size_t>(n)];
    }
    // An all-zero window stays zero rather than becoming 0 * infinity.
    const auto g = static_cast<float>(sum != 0.0 ? m / sum : 1.0);
    // Hann with M = 4 gives 0, 0.5, 1, 0.5 with sum 2, so g = 2 and the stored values are 0, 1, 2,
    // 1.
    for (int32_t n = 0; n < m; ++n)
        window[static_cast<size_t>(n)] *= g;
    windowGain = 1.0f;
}
