// Crossover curve evaluation, the analyser's spectrum-to-trace step and a full crossover paint.

#include "displays/analyser/ZvAnalyserTraces.h"
#include "displays/xover/XoverBandDesign.h"
#include "displays/xover/ZvXoverTransferFunctionWidget.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace
{
// All bands redesigned, then every band's magnitude over 1000 log-spaced columns.
void BM_XoverCurve(benchmark::State& state)
{
    const int bands = int(state.range(0));
    std::vector<XoverBand> band(static_cast<std::size_t>(bands));
    std::vector<XoverSectionSet> sets(band.size());
    for (int b = 0; b < bands; ++b)
    {
        // The first band gets kind 0, the last kind 2 and those between kind 1; a single band
        // would get 0, as the first test wins.
        band[std::size_t(b)].kind = b == 0 ? 0 : (b == bands - 1 ? 2 : 1);
        // Edges are spaced evenly in log frequency from 20 to 20000, and each band's upper edge is
        // the next one's lower: 3 bands give 20, 200, 2000 and 20000.
        band[std::size_t(b)].lower = 20.0 * std::pow(1000.0, double(b) / bands);
        band[std::size_t(b)].upper = 20.0 * std::pow(1000.0, double(b + 1) / bands);
    }
    std::vector<double> out(1000);
    for (auto _ : state)
    {
        for (int b = 0; b < bands; ++b)
        {
            designCrossoverBand(band[std::size_t(b)], sets[std::size_t(b)]);
            // Frequencies are fractions of a 44100 Hz sample rate: j = 0 is 10 Hz and j = 999
            // about 21.9 kHz, just short of 22050. Each band overwrites the same 1000 values, so
            // the last band's curve is what remains.
            for (int j = 0; j < 1000; ++j)
                out[std::size_t(j)] = cascadeMagnitude(sets[std::size_t(b)], 10.0 / 44100.0 * std::pow(2205.0, j / 1000.0));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_XoverCurve)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// One channel: the 8192-point spectrum of a ring block and its traces over a 1000-column plot.
void BM_AnalyserTrace(benchmark::State& state)
{
    ZvGraphPlotter plot;
    plot.setInsetEnabled(0);
    plot.setPixelRangeX(40, 1040);
    plot.setPixelRangeY(20, 320);
    // The range is in fractions of the sample rate, so its divisor has to match the rate given to
    // the traces below.
    plot.setDataRangeX(10.0 / 44100.0, 22050.0 / 44100.0);
    plot.setXScaleMode(2);
    plot.updatePlotRect();
    ZvAnalyserTraces traces(44100.0f);
    traces.setChannelCount(1);
    traces.resize(2 * 1040);
    ZvAnalyserRingBlock block;
    // Two sines, at about 351 Hz and 4.9 kHz for 44100 Hz, the second at a tenth of the amplitude.
    for (std::uint32_t i = 0; i < ZvAnalyserRingBlock::kSamples; ++i)
        block.samples[i] = float(std::sin(0.05 * i) + 0.1 * std::sin(0.7 * i));
    for (auto _ : state)
    {
        traces.compute(0, block, plot, 1.0, 40, 1040, 300, 1.0f);
        benchmark::DoNotOptimize(traces.instantaneousTrace(0));
    }
}
BENCHMARK(BM_AnalyserTrace)->Unit(benchmark::kMicrosecond);

// A crossover display of 4 bands, 1000 x 300, with a stereo analyser: one paint after a crossover moved.
void BM_XoverPaint(benchmark::State& state)
{
    // Declared before the widget and the image so that JUCE is shut down only after both are
    // destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    // Four values for each of the 4 bands.
    const std::int32_t colours[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255 };
    ZvXoverTransferFunctionWidget w(4u, colours);
    w.setBounds(0, 0, 1000, 300);
    ZvAnalyserRing ring(2);
    std::vector<float> samples(ZvAnalyserRingBlock::kSamples);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(0.05 * double(i)));
    ring.push(0, samples.data(), std::uint32_t(samples.size()));
    ring.push(1, samples.data(), std::uint32_t(samples.size()));
    w.SetAnalyserSource(ring.blocks(), 2);
    w.SetParameterValue(3, 15.0, false);
    w.setAnalyserOn(true);
    juce::Image image(juce::Image::ARGB, 1000, 300, true);
    double f = 100.0;
    for (auto _ : state)
    {
        // Runs from 100 up to 301 and starts again, so no pass repeats the value of the one before
        // it.
        f = f > 300.0 ? 100.0 : f + 1.0;
        w.SetParameterValue(0, f, false);
        w.ParameterChanged();
        juce::Graphics g(image);
        w.paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_XoverPaint)->Unit(benchmark::kMicrosecond);
}
