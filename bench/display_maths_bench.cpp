/*
 * Times the maths behind the displays: designing filter bands, evaluating their magnitude across a
 * curve, and turning samples into a power spectrum. Inputs are set up before each timed loop. The
 * two curve benchmarks repeat the design in every pass, so their figures hold design and
 * evaluation together.
 */
#include "displays/maths/EqBandResponse.h"
#include "displays/maths/FilterTypeTable.h"
#include "displays/maths/SectionDesigns.h"
#include "displays/maths/TezDComplexFourierSink.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// One curve redraw: every band redesigned, then the combined magnitude at each of 1000 columns on a log axis.
void BM_EqCurve(benchmark::State& state)
{
    const auto bandCount = static_cast<int>(state.range(0));
    std::vector<VekSectionRecord> bands(static_cast<size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i)
    {
        auto& b = bands[static_cast<size_t>(i)];
        b.kind = i % 8;
        // Spaces the bands evenly on a log axis between 30 Hz and 18 kHz, each at the middle of
        // its share: with 8 bands the first lies near 44.7 Hz and the last near 12.07 kHz.
        b.frequency = 30.0 * std::pow(600.0, (i + 0.5) / bandCount);
        // Gains cycle through -6, -3, 0, 3 and 6 dB.
        b.gain = dbToGain((i % 5) * 3.0 - 6.0);
        b.bandwidth = 0.5 + 0.1 * (i % 10);
        b.enabled = 1;
    }
    std::vector<double> curve(1000);
    for (auto _ : state)
    {
        for (auto& b : bands)
            designVekSection(b);
        for (size_t c = 0; c < curve.size(); ++c)
        {
            // Column 0 is 10 Hz and column 999 is 22050 Hz, which divided by 44100 gives 0.5, the
            // Nyquist limit.
            const double hz = 10.0 * std::pow(2205.0, static_cast<double>(c) / 999.0);
            curve[c] = bandMagnitude(hz / 44100.0, bands);
        }
        benchmark::DoNotOptimize(curve.data());
    }
}
BENCHMARK(BM_EqCurve)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_FirCurve(benchmark::State& state)
{
    FirBandRecord band;
    band.tapCount = 99;
    std::vector<double> curve(1000);
    for (auto _ : state)
    {
        designFirBandRecord(band);
        for (size_t c = 0; c < curve.size(); ++c)
            curve[c] = firMagnitude(10.0 * std::pow(2205.0, static_cast<double>(c) / 999.0) / 44100.0, band);
        benchmark::DoNotOptimize(curve.data());
    }
}
BENCHMARK(BM_FirCurve)->Unit(benchmark::kMicrosecond);

// An elliptic parametric band of four sections (prototype, band-square, all-pass shift, realisations).
void BM_EllipticDesign(benchmark::State& state)
{
    // The record reaches the sections through raw pointers into this vector, so it must not be
    // resized after they are linked.
    std::vector<FilterSection> sections(4);
    for (size_t i = 0; i + 1 < sections.size(); ++i)
        sections[i].next = &sections[i + 1];
    FilterDesignRecord r;
    r.type = 0;
    r.frequency = 1000.0f;
    r.gain = 12.0f;
    r.q = 2.0f;
    r.enabled = 1;
    r.sections = sections.data();
    for (auto _ : state)
        benchmark::DoNotOptimize(designFilter(r, true));
}
BENCHMARK(BM_EllipticDesign)->Unit(benchmark::kMicrosecond);

void BM_FourierSink(benchmark::State& state)
{
    const auto size = static_cast<uint32_t>(state.range(0));
    const auto shift = static_cast<int32_t>(state.range(1));
    TezDComplexFourierSink sink(size, 44100.0f, shift);
    // The output is sized from the transform, not from the input, because zero-filling makes the
    // transform longer: 2048 samples filled to 8192 need 4097 bins.
    std::vector<float> in(size), out(static_cast<size_t>(sink.transformSize() / 2 + 1));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    for (auto _ : state)
        benchmark::DoNotOptimize(sink.computePowerSpectrum(in.data(), out.data()));
}
// 4096 points; and the displays' own setting (2048 samples zero-filled to 8192).
BENCHMARK(BM_FourierSink)->Args({4096, 0})->Args({2048, 2})->Unit(benchmark::kMicrosecond);
}
