// Painting the product's displays as the editor does at its meter rate: the two level meters and the
// pitch history, plus the bar renderer and the plotter on their own.

#include "displays/meters/ZvMeterRenderer.h"
#include "displays/plot/ZvGraphPlotter.h"
#include "displays/plot/ZvGraphicsDrawingTarget.h"

#include "displays/histories/ZvPitchHistory.h"
#include "displays/meters/ZvMeterWidget.h"

#include "core/framework/IVekPlugIn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// A level that moves a little every tick, as music does.
float wobble(int tick, float centre) { return centre * (1.0f + 0.2f * std::sin(float(tick) * 0.7f)); }

void BM_MeterRendererDraw(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Image image(juce::Image::RGB, 14, 220, true);
    ZvMeterRenderer renderer({ 1, 1, 12, 218 }, false);
    ZvMeterLevels levels;
    int tick = 0;
    for (auto _ : state)
    {
        levels.peak = wobble(tick, 0.25f);
        levels.rms = wobble(tick++, 0.0158f);
        juce::Graphics g(image);
        renderer.draw(g, levels);
    }
}
BENCHMARK(BM_MeterRendererDraw);

void BM_PlotterGridAndCurve(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    ZvGraphPlotter plotter;
    plotter.setPixelRangeX(0, 400);
    plotter.setPixelRangeY(0, 300);
    plotter.setXScaleMode(1);
    plotter.setDataRangeX(0.0001, 1.1);
    plotter.setXGridStep(10.0);
    plotter.setXMinorStep(std::pow(10.0, 0.25));
    plotter.setYLogScale(1);
    plotter.setDataRangeY(0.0001, 1.1);
    plotter.setYGridStep(3.1622776601683795);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        ZvGraphicsDrawingTarget target(g);
        plotter.setTarget(&target);
        plotter.drawGrid();
        plotter.plotFunction([](double x, void*) { return std::sqrt(x * 0.1); }, 0, nullptr);
    }
}
BENCHMARK(BM_PlotterGridAndCurve);

// One meter tick: record copy, change test, and the repaint when it changed.
void BM_ProductMeterTick(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Image image(juce::Image::ARGB, 14, 220, true);
    ZvMeterWidget meter;
    meter.SetWidgetBounds(0, 0, 14, 220);
    meter.SetAverageMarkerHidden(false);
    VekMeterRecord record;
    meter.SetDataSource(0, &record);
    const bool steady = state.range(0) != 0;
    int tick = 0;
    for (auto _ : state)
    {
        record.words[0] = steady ? 0.25f : wobble(tick, 0.25f);
        record.words[2] = steady ? 0.0158f : wobble(tick++, 0.0158f);
        meter.ParameterChanged();
        if (meter.getRenderer()->hasChanged(meter.getLevels()))
        {
            juce::Graphics g(image);
            meter.paintEntireComponent(g, false);
        }
    }
}
BENCHMARK(BM_ProductMeterTick)->Arg(0)->Arg(1);

// One pitch-history tick with three seconds of points and its paint: the whole widget (0), or only the rows
// the tick repainted, as on screen (1); the traces move (a sweep and a wobble) or stand (a held note, as a
// steady tone gives).
void BM_ProductPitchHistoryTick(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Image image(juce::Image::ARGB, 502, 173, true);
    double now = 0.0;
    ZvPitchHistory history(3.0);
    history.SetClock([&now] { return now; });
    history.setBounds(0, 0, 502, 173);
    VekMeterRecord record;
    record.words[1] = record.words[3] = 0.8f;
    history.SetDataSource(0, &record);
    const bool rowsOnly = state.range(0) != 0, standing = state.range(1) != 0;
    int tick = 0;
    const auto setTick = [&] {
        record.words[0] = float(std::cos(2 * 3.14159 * (standing ? 110 : 100 + tick % 50) / 44100));
        record.words[2] = float(std::cos(2 * 3.14159 * (standing ? 55 : 60 + tick % 30) / 44100));
        record.words[1] = standing ? 0.5f + 0.3f * std::sin(float(tick) * 0.05f) : 0.8f;
        history.ParameterChanged();
        now += 1.0 / 30;
        ++tick;
    };
    for (; tick < 93;)
        setTick();
    for (auto _ : state)
    {
        setTick();
        juce::Graphics g(image);
        if (rowsOnly)
        {
            juce::RectangleList<int> region;
            for (int trace = 1; trace <= 2; ++trace)
                if (const auto rows = history.getRepaintedRows(trace); !rows.isEmpty())
                    region.add({ 0, rows.getStart(), 502, rows.getLength() });
            g.reduceClipRegion(region);
        }
        history.paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_ProductPitchHistoryTick)->Args({ 0, 0 })->Args({ 1, 0 })->Args({ 1, 1 });
}
