/*
 * Times the audio block and the coefficient path that feeds it. The fused and multi-pass blocks
 * run through the same runBlock set-up, so their figures differ only by the block itself, and a
 * bare gain loop gives a floor for both. The remaining benchmarks cover computing a coefficient
 * set and passing sets through the queue, with pushing and taking on one thread.
 */
#include "core/product/Grolt.h"
#include "core/product/GroltCoefficients.h"
#include "core/product/ZvCoefficientQueue.h"
#include "bench/GroltMultiPassBlock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// The phase differs per channel, so the stereo channels do not carry identical samples.
std::vector<float> testSignal(int n, float phase)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.01f * static_cast<float>(i) + phase);
    return v;
}

// `silent`: an input of zeros, where the oscillators rest (the block's single steps).
template <int N>
void runBlock(benchmark::State& bench, bool fused, bool silent = false)
{
    const int n = static_cast<int>(bench.range(0));
    GroltCoefficients set;
    computeGroltCoefficients(set, GroltParameters{});
    // The multi-pass block copies the meter factors into its state only when this number differs
    // from the one the state holds.
    set.sequence = 1;
    // The state lives across passes: envelopes, oscillators and gains carry on from where the last
    // pass left them, while the same input block repeats.
    Grolt<N, float> state{};
    std::vector<float> in[N], out[N];
    const float* inputs[N];
    float* outputs[N];
    for (int ch = 0; ch < N; ++ch)
    {
        in[ch] = silent ? std::vector<float>(static_cast<std::size_t>(n), 0.0f)
                        : testSignal(n, static_cast<float>(ch));
        out[ch].assign(static_cast<std::size_t>(n), 0.0f);
        inputs[ch] = in[ch].data();
        outputs[ch] = out[ch].data();
    }
    for (auto _ : bench)
    {
        if (fused)
            Grolt<N, float>::process(state, inputs, outputs, set, n);
        else
            multipass::groltMultiPassBlock<N>(state, inputs, outputs, set, n);
        benchmark::DoNotOptimize(outputs[0][n - 1]);
    }
    // Counts sample frames, not samples per channel: a stereo block of 512 adds 512 items, so mono
    // and stereo rates compare per unit of audio time.
    bench.SetItemsProcessed(bench.iterations() * n);
}

// The product's fused block, and the multi-pass block it replaced, side by side.
template <int N>
void GroltBlock(benchmark::State& bench)
{
    runBlock<N>(bench, true);
}

template <int N>
void GroltBlockSilent(benchmark::State& bench)
{
    runBlock<N>(bench, true, true);
}

template <int N>
void GroltMultiPassBlock(benchmark::State& bench)
{
    runBlock<N>(bench, false);
}

// A plain smoothed-gain loop over the same buffers: the floor that the block is compared with.
template <int N>
void ReferenceGainLoop(benchmark::State& bench)
{
    const int n = static_cast<int>(bench.range(0));
    std::vector<float> in[N], out[N];
    for (int ch = 0; ch < N; ++ch)
    {
        in[ch] = testSignal(n, static_cast<float>(ch));
        out[ch].assign(static_cast<std::size_t>(n), 0.0f);
    }
    float gain = 0.5f;
    for (auto _ : bench)
    {
        float g = gain;
        for (int ch = 0; ch < N; ++ch)
        {
            // Each channel starts again from the same gain, so all follow one ramp; without this
            // the second channel would continue where the first ended.
            g = gain;
            const float* x = in[ch].data();
            float* y = out[ch].data();
            for (int i = 0; i < n; ++i)
            {
                y[i] = g * x[i];
                // One-pole approach to 1: from 0.5 the next gain is 0.5005. Each step needs the
                // one before it.
                g = 0.999f * g + 0.001f;
            }
        }
        gain = g;
        benchmark::DoNotOptimize(out[0][static_cast<std::size_t>(n - 1)]);
    }
    bench.SetItemsProcessed(bench.iterations() * n);
}

void CoefficientDesign(benchmark::State& bench)
{
    GroltParameters p;
    GroltCoefficients set;
    float f = 1.0f;
    for (auto _ : bench)
    {
        p.afre = f;
        // Sweeps 1 to 440 in whole steps and then starts again at 1, so each computation gets a
        // different value from the one before.
        f = f < 440.0f ? f + 1.0f : 1.0f;
        computeGroltCoefficients(set, p);
        benchmark::DoNotOptimize(set);
    }
}

// Nothing is taken from the queue here, so after the first few passes the cost is that of pushing
// while earlier sets still wait.
void QueuePush(benchmark::State& bench)
{
    ZvCoefficientQueue<GroltCoefficients, 5> queue;
    GroltCoefficients set;
    for (auto _ : bench)
    {
        ++set.sequence;
        queue.pushSet(set);
        benchmark::ClobberMemory();
    }
}

// Push and read alternate on one thread, so the figure holds no contention between threads.
void QueuePushAndTake(benchmark::State& bench)
{
    ZvCoefficientQueue<GroltCoefficients, 5> queue;
    GroltCoefficients set;
    for (auto _ : bench)
    {
        ++set.sequence;
        queue.pushSet(set);
        benchmark::DoNotOptimize(queue.currentSet().sequence);
    }
}

void QueueTakeNothingWaiting(benchmark::State& bench)
{
    ZvCoefficientQueue<GroltCoefficients, 5> queue;
    for (auto _ : bench)
        benchmark::DoNotOptimize(queue.currentSet().sequence);
}
}

BENCHMARK(GroltBlock<1>)->Name("GroltBlock/mono")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(GroltBlock<2>)->Name("GroltBlock/stereo")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(GroltBlockSilent<1>)->Name("GroltBlockSilent/mono")->Arg(64)->Arg(512);
BENCHMARK(GroltBlockSilent<2>)->Name("GroltBlockSilent/stereo")->Arg(64)->Arg(512);
// Lengths 32 and 64 fit in one run over the 256-sample scratch buffers, while 512 takes 2 runs and
// 4096 takes 16.
BENCHMARK(GroltMultiPassBlock<1>)->Name("GroltMultiPassBlock/mono")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(GroltMultiPassBlock<2>)->Name("GroltMultiPassBlock/stereo")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(ReferenceGainLoop<1>)->Name("ReferenceGainLoop/mono")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(ReferenceGainLoop<2>)->Name("ReferenceGainLoop/stereo")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(CoefficientDesign);
BENCHMARK(QueuePush);
BENCHMARK(QueuePushAndTake);
BENCHMARK(QueueTakeNothingWaiting);
