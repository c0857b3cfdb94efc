// The EQ display at its drag rate: the combined curve evaluated once per pixel column (all bands redesigned),
// and a whole curve-layer redraw (background copy, selected band curves, combined curve, handles).

#include "displays/eq/ZvTransferFunctionWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<ZvTransferFunctionWidget> makeEq(int bands)
{
    auto eq = std::make_unique<ZvTransferFunctionWidget>(static_cast<uint32_t>(bands), nullptr);
    eq->setSize(1000, 400);
    for (int b = 0; b < bands; ++b)
    {
        const auto s = static_cast<unsigned>(5 * b);
        eq->SetParameterValue(s, 1, false);
        eq->SetParameterValue(s + 1, (b % 2 == 0 ? 6.0 : -6.0), false);
        eq->SetParameterValue(s + 2, 30.0 * std::pow(600.0, (b + 0.5) / bands), false);
        eq->SetParameterValue(s + 3, 0.7, false);
        eq->SetParameterValue(s + 4, b % 6, false);
    }
    return eq;
}

// One evaluation per pixel column of the plot after a parameter change has dirtied every band.
void BM_EqCurveEvaluation(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const int bands = static_cast<int>(state.range(0));
    auto eq = makeEq(bands);
    const auto& plotter = eq->getPlotter();
    const int columns = eq->getPlotArea().getWidth();
    int tick = 0;
    for (auto _ : state)
    {
        eq->SetParameterValue(1, (tick++ % 2) ? 3.0 : 4.0, false);
        eq->SetSampleRate(tick % 2 ? 44100.0 : 48000.0); // every band dirty
        eq->redesignDirtyBands();
        double sum = 0.0;
        for (int c = 0; c < columns; ++c)
            sum += eq->computeGainAtFrequency(plotter.pixelToX(plotter.getPlotRect().left + c));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["columns"] = columns;
}
BENCHMARK(BM_EqCurveEvaluation)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// A band drag's redraw: the curve layer from the cached background with two selected bands' curves on top.
void BM_EqCurveRedraw(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const int bands = static_cast<int>(state.range(0));
    auto eq = makeEq(bands);
    eq->setBandSelected(0, true);
    eq->setBandSelected(1, true);
    juce::Image target(juce::Image::ARGB, 1000, 400, true);
    {
        juce::Graphics g(target);
        eq->paintEntireComponent(g, false); // builds the paint cache
    }
    int tick = 0;
    for (auto _ : state)
    {
        eq->SetParameterValue(2, (tick++ % 2) ? 100.0 : 120.0, false);
        juce::Graphics g(target);
        eq->paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_EqCurveRedraw)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
} // namespace
