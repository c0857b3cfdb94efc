// Painting the product's knob and fader: with their cached images warm, and with every paint rebuilding them.

#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/knobs/ZvKnobWidget.h"
#include "widgets/resources/ZvResources.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct Gui
{
    Gui()
    {
        // The generator draws the images beside the bench binary's folder.
        setResourceFolderOverride(juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                      .getParentDirectory()
                                      .getSiblingFile("resources"));
    }
    juce::ScopedJuceInitialiser_GUI gui;
};

Gui& gui()
{
    static Gui g;
    return g;
}

ZvKnobStyleRecord productKnob()
{
    ZvKnobStyleRecord r;
    r.flags = 0x7f;
    r.style = 8;
    r.ringMode = 1;
    r.thickness = 0.0f;
    r.gap = 0.0f;
    r.labelPosition = 2;
    return r;
}

void paintInto(juce::Component& c, juce::Image& image, float scale)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paintEntireComponent(g, false);
}
} // namespace

static void BM_KnobStripPaint(benchmark::State& state)
{
    gui();
    const float scale = static_cast<float>(state.range(0));
    const bool cold = state.range(1) != 0;
    const auto record = productKnob();
    auto knob = std::make_unique<ZvKnobStripWidget>(&record);
    knob->setBounds(0, 0, 66, 86);
    juce::Image image(juce::Image::ARGB, static_cast<int>(66 * scale), static_cast<int>(86 * scale), true);
    float p = 0.0f;
    for (auto _ : state)
    {
        if (cold)
        {
            // The last holder of the strip goes, so the new knob decodes it again.
            knob.reset();
            juce::ImageCache::releaseUnusedImages();
            knob = std::make_unique<ZvKnobStripWidget>(&record);
            knob->setBounds(0, 0, 66, 86);
        }
        knob->SetPosition(p, false);
        p = p > 1.0f ? 0.0f : p + 0.01f;
        paintInto(*knob, image, scale);
    }
}
BENCHMARK(BM_KnobStripPaint)->Args({1, 0})->Args({2, 0})->Args({1, 1});

static void BM_FaderPaint(benchmark::State& state)
{
    gui();
    const float scale = static_cast<float>(state.range(0));
    const bool cold = state.range(1) != 0;
    ZvFaderWidget fader; // as the product's editor sets its two faders up
    fader.setBounds(0, 0, 60, 220);
    fader.SetMinValue(-60.0);
    fader.SetMaxValue(6.0);
    fader.SetDrawnHandle(true);
    fader.SetTickAlpha(0.6f);
    fader.SetScaleOnRight(true);
    fader.SetShowTicks(true);
    juce::Image image(juce::Image::ARGB, static_cast<int>(60 * scale), static_cast<int>(220 * scale), true);
    int n = 0;
    for (auto _ : state)
    {
        if (cold)
            fader.setName(juce::String(++n)); // a new background key: the background renders again
        fader.SetPosition((n % 100) / 100.0, false);
        paintInto(fader, image, scale);
    }
    juce::ImageCache::releaseUnusedImages();
}
BENCHMARK(BM_FaderPaint)->Args({1, 0})->Args({2, 0})->Args({1, 1});

// The compiled-in knob: decoding its 53 frames (first knob after the cache was emptied) and painting one.
static void BM_KnobWidget(benchmark::State& state)
{
    gui();
    const bool construct = state.range(0) != 0;
    auto knob = std::make_unique<ZvKnobWidget>(0);
    knob->setBounds(0, 0, 48, 48);
    juce::Image image(juce::Image::ARGB, 48, 48, true);
    float p = 0.0f;
    for (auto _ : state)
    {
        if (construct)
        {
            knob.reset();
            juce::ImageCache::releaseUnusedImages();
            knob = std::make_unique<ZvKnobWidget>(0);
            knob->setBounds(0, 0, 48, 48);
        }
        knob->SetPosition(p, false);
        p = p > 1.0f ? 0.0f : p + 0.01f;
        paintInto(*knob, image, 1.0f);
    }
}
BENCHMARK(BM_KnobWidget)->Arg(0)->Arg(1);
