#pragma once

#include <cstdint>
#include <vector>

// Window shapes of the Fourier sink: 0 rectangular, 1 triangular, 2 Hann, 3 Hamming, 4 Blackman, 5 Blackman-Nuttall,
// 6 Blackman-Harris; any other value gives an all-zero window.
inline constexpr int fourierWindowDefaultType = 5;

// The process-wide window shape every sink prepares with. Message thread.
extern int fourierWindowType;

// A periodic analysis window of M = transformSize >> shift values, normalised to mean 1, in an array of
// transformSize floats (the tail stays zero). Message thread; allocates only when the transform size grows.
class FourierWindow
{
public:
    void prepare(int32_t transformSize, int32_t shift, int type = fourierWindowType);

    int32_t transformSize() const noexcept { return size; }
    int32_t zeroFillShift() const noexcept { return shift; }
    int32_t windowLength() const noexcept { return size >> shift; }
    const float* values() const noexcept { return window.data(); }
    float gain() const noexcept { return windowGain; }

private:
    int32_t size = 0;
    int32_t shift = 0;
    std::vector<float> window;
    float windowGain = 1.0f;
};
