/*
 * Turns a block of samples into a one-sided power spectrum. The constructor fixes the window
 * length and the zero-filled size; each computePowerSpectrum call then windows the block into the
 * work buffer, transforms it in place and squares the bins. That buffer is shared between calls,
 * so calls on one object must not overlap.
 */
#include "displays/maths/TezDComplexFourierSink.h"

#include "displays/maths/RealFft.h"

#include <algorithm>

namespace
{
uint32_t largestPowerOfTwoAtMost(uint32_t value) noexcept
{
    for (uint32_t p = 1u << 30; p != 0; p >>= 1)
        if (p <= value)
            return p;
    return 0;
}
}

// Initialisers run in declaration order, so length and shift must stay declared before size, and
// size before work. A request of 1000 with shift 1 gives length 512 and size 1024.
TezDComplexFourierSink::TezDComplexFourierSink(uint32_t requestedSize, float sampleRate, int32_t zeroFillShift)
    : length(largestPowerOfTwoAtMost(std::max<uint32_t>(requestedSize, 4))),
      shift(std::max<int32_t>(zeroFillShift, 0)),
      size(static_cast<int32_t>(length << shift)),
      rate(sampleRate),
      work(static_cast<size_t>(size) + 17, 0.0),
      ownedWindow(std::make_unique<FourierWindow>())
{
    windowView = ownedWindow.get();
    ownedWindow->prepare(size, shift);
}

TezDComplexFourierSink::~TezDComplexFourierSink() = default;

float* TezDComplexFourierSink::computePowerSpectrum(const float* samples, float* out)
{
    if (windowView->transformSize() != size)
        windowView->prepare(size, shift);

    double* data = work.data() + 4; // one-based: data[1..size]
    const float* w = windowView->values();
    const auto m = static_cast<int32_t>(length);
    for (int32_t i = 0; i < m; ++i)
        data[i + 1] = static_cast<double>(w[i]) * static_cast<double>(samples[i]);
    std::fill(data + m + 1, data + size + 1, 0.0);

    realFft(data, size, 1);

    // Bins 0 and half are purely real and come packed in data[1] and data[2]; the others follow as
    // pairs, so bin 1 reads data[3] and data[4].
    const int32_t half = size / 2;
    out[0] = static_cast<float>(data[1] * data[1]);
    out[half] = static_cast<float>(data[2] * data[2]);
    for (int32_t k = 1; k < half; ++k)
        out[k] = static_cast<float>(data[2 * k + 1] * data[2 * k + 1] + data[2 * k + 2] * data[2 * k + 2]);
    return out;
}
