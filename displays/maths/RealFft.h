#pragma once

#include <cstdint>

// In-place real FFT of n points (a power of two, at least 4) on a one-based array data[1..n]. Forward (direction
// 1): data[1] the value at 0 Hz, data[2] the value at n/2, then (re, im) of bins 1..n/2-1 in data[2k+1], data[2k+2];
// kernel e^(+j 2 pi i k / n). Inverse (direction -1): from that packing back to n/2 times the signal.
// Any thread; no allocation.
void realFft(double* data, int32_t n, int direction) noexcept;
