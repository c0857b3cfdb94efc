// The fused block against the multi-pass block it replaced (kept in bench/ as the benchmark's baseline): same
// output and state up to single-precision rounding, call by call, for block sizes around and beyond the old
// 256-sample passes.
#include "bench/GroltMultiPassBlock.h"
#include "core/product/GroltCoefficients.h"
#include "tests/core/product/GroltRoundingTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// With `silences`, a fast release and gaps of silence in the input bring the tone to rest again and again, at
// every place in the block's stretches.
template <int N>
void compareOverCalls(const std::vector<int>& sizes, float renormalisationHalf = 0.5f, bool silences = false)
{
    GroltCoefficients set;
    GroltParameters parameters;
    computeGroltCoefficients(set, parameters);
    set.sequence = 3;
    if (silences)
        set.amplitudeRelease = 0.05f;
    Grolt<N, float> fused{}, multi{};
    GroltState::init(fused);
    GroltState::init(multi);
    for (auto* state : {&fused, &multi})
        state->osc1.renormalisationHalf = state->osc2.renormalisationHalf = renormalisationHalf;
    long t = 0;
    for (std::size_t call = 0; call < sizes.size(); ++call)
    {
        const int n = sizes[call];
        if (call == 4)
        {
            // A target change mid-run, so that the gains glide across calls.
            set.outputGain *= 0.5f;
            set.wet = 0.25f;
            set.sequence = 4;
        }
        std::vector<float> in[N], outA[N], outB[N];
        const float* inputs[N];
        float *a[N], *b[N];
        for (int ch = 0; ch < N; ++ch)
        {
            in[ch].resize(std::size_t(n));
            for (int i = 0; i < n; ++i)
            {
                const long at = t + i;
                const bool silent = silences && at % 3001 >= 1000 + at / 3001 % 7;
                in[ch][std::size_t(i)] =
                    silent ? 0.0f : float((at < 3000 ? 0.9 : 0.1) * std::sin(0.013 * double(at) + ch));
            }
            outA[ch].assign(std::size_t(n), 0.0f);
            outB[ch].assign(std::size_t(n), 0.0f);
            inputs[ch] = in[ch].data();
            a[ch] = outA[ch].data();
            b[ch] = outB[ch].data();
        }
        t += n;
        Grolt<N, float>::process(fused, inputs, a, set, n);
        multipass::groltMultiPassBlock<N>(multi, inputs, b, set, n);
        for (int ch = 0; ch < N; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(outA[ch][std::size_t(i)], outB[ch][std::size_t(i)], 1e-6f)
                    << "call " << call << ", channel " << ch << ", sample " << i;
        SCOPED_TRACE(testing::Message() << "state after call " << call);
        groltTolerance::expectSameStateUpToRounding(fused, multi);
        ASSERT_FALSE(testing::Test::HasFailure());
    }
}
}

TEST(GroltFusedBlock, MatchesTheMultiPassBlockInMonoAndStereo)
{
    const std::vector<int> sizes{0, 1, 32, 255, 256, 257, 1000, 4096, 7, 513, 64};
    compareOverCalls<1>(sizes);
    compareOverCalls<2>(sizes);
}

TEST(GroltFusedBlock, OscillatorsWithAnotherRenormalisationFactorMatchToo)
{
    // The fused block takes a shorter form of the same arithmetic for the usual factor of one half only.
    const std::vector<int> sizes{32, 1000, 257};
    for (const float half : {0.4999f, 0.25f})
    {
        SCOPED_TRACE(half);
        compareOverCalls<1>(sizes, half);
        compareOverCalls<2>(sizes, half);
    }
}

TEST(GroltFusedBlock, StretchesWhereTheToneComesToRestMatchToo)
{
    const std::vector<int> sizes{1000, 4096, 7, 513, 64, 3001, 255, 2048, 1, 6000};
    compareOverCalls<1>(sizes, 0.5f, true);
    compareOverCalls<2>(sizes, 0.5f, true);
    compareOverCalls<1>(sizes, 0.25f, true);
    compareOverCalls<2>(sizes, 0.25f, true);
}
