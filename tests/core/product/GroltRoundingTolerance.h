#pragma once

// The product's block turns its oscillators two steps at a time, so their sines and cosines, the output and
// the meters of the output may differ from a step-by-step block by single-precision rounding. These checks
// allow that much on those fields and nothing anywhere else.

#include "core/product/Grolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace groltTolerance
{
// Rounding carried by the oscillator recurrence over some thousand samples stays well below this.
constexpr float relative = 1e-5f;

inline void expectNearUpToRounding(float value, float reference, const char* what)
{
    EXPECT_NEAR(value, reference, relative * std::max(1.0f, std::fabs(reference))) << what;
}

template <int N>
void expectSameStateUpToRounding(const Grolt<N, float>& state, const Grolt<N, float>& reference)
{
    Grolt<N, float> aligned = state;
    const auto take = [](float& field, float expected, const char* what) {
        expectNearUpToRounding(field, expected, what);
        field = expected;
    };
    take(aligned.osc1.sine, reference.osc1.sine, "osc 1 sine");
    take(aligned.osc1.cosine, reference.osc1.cosine, "osc 1 cosine");
    take(aligned.osc2.sine, reference.osc2.sine, "osc 2 sine");
    take(aligned.osc2.cosine, reference.osc2.cosine, "osc 2 cosine");
    for (int ch = 0; ch < N; ++ch)
    {
        take(aligned.meters[ch].average, reference.meters[ch].average, "meter average");
        take(aligned.meters[ch].meanSquare, reference.meters[ch].meanSquare, "meter mean square");
        take(aligned.meters[ch].peak, reference.meters[ch].peak, "meter peak");
    }
    for (int v = 4; v < Grolt<N, float>::meterValueCount; ++v)
        take(aligned.meterSnapshot[v], reference.meterSnapshot[v], "published meter value");
    // Padding aside, every other byte is a field and must be the same.
    using State = Grolt<N, float>;
    EXPECT_EQ(std::memcmp(&aligned, &reference, offsetof(State, padding)), 0)
        << "a field outside the oscillators and meters";
    EXPECT_EQ(std::memcmp(&aligned.smoothingPole, &reference.smoothingPole, 8), 0);
}
}
