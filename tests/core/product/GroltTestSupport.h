#pragma once

#include "core/product/Grolt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace grolttest
{
inline GroltCoefficients designed(const GroltParameters& parameters, int sequence = 1)
{
    GroltCoefficients set;
    computeGroltCoefficients(set, parameters);
    set.sequence = sequence;
    return set;
}

// Parameters for a plain tone test: oscillator 1 only, at `frequency` whatever the pitch envelope says.
inline GroltParameters singleTone(float frequency, float sampleRate)
{
    GroltParameters p;
    p.sampleRate = sampleRate;
    p.afre = frequency;
    p.sfre = frequency;
    p.osc2Enabled = false;
    return p;
}

// Runs a whole signal through the block in blocks of `blockSize`; channels are processed in place.
template <int N>
void render(Grolt<N, float>& state, std::vector<float> (&channels)[N], const GroltCoefficients& set,
            int blockSize)
{
    const int total = static_cast<int>(channels[0].size());
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min(blockSize, total - start);
        float* io[N];
        for (int ch = 0; ch < N; ++ch)
            io[ch] = channels[ch].data() + start;
        Grolt<N, float>::process(state, io, io, set, n);
    }
}

inline std::vector<float> renderMono(Grolt<1, float>& state, std::vector<float> input, const GroltCoefficients& set,
                                     int blockSize = 512)
{
    std::vector<float> channels[1] = {std::move(input)};
    render<1>(state, channels, set, blockSize);
    return std::move(channels[0]);
}

// Frequency from the upward zero crossings (linearly interpolated) of y[from..]; 0 when fewer than two.
inline double zeroCrossingFrequency(const std::vector<float>& y, std::size_t from, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < y.size(); ++i)
    {
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
        {
            const double t = static_cast<double>(i - 1) + y[i - 1] / static_cast<double>(y[i - 1] - y[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}
}
