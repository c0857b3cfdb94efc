/*
 * Feeds sine waves through an analyser ring into a bound EQ display and checks what reaches the
 * block copies, the transforms and the painted picture. Data moves in two stages:
 * ParameterChanged() copies the source blocks while the analyser is on, and a later paint turns
 * the copies into traces. The source and the on switch therefore have to be set before
 * ParameterChanged(), and the traces are read after painting.
 */
#include "displays/analyser/ZvAnalyserRing.h"

#include "EqTestSupport.h"

#include <cmath>

namespace
{
using eqtest::EqFixture;
using displaytest::paintWidget;

// Pushes one full block at amplitude 0.5; the phase starts at 0 on each call.
void fillSine(ZvAnalyserRing& ring, int channel, double hz, double rate)
{
    std::vector<float> samples(ZvAnalyserRingBlock::kSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.5 * std::sin(2.0 * 3.141592653589793 * hz * double(i) / rate));
    ring.push(channel, samples.data(), std::uint32_t(samples.size()));
}

class EqAnalyser : public EqFixture
{
};

TEST_F(EqAnalyser, WithoutSourceNothingIsComputed)
{
    auto w = make(2);
    w->setAnalyzerOn(true);
    w->ParameterChanged();
    paintWidget(*w);
    w->setAnalyzerOn(false);
    paintWidget(*w);
    EXPECT_EQ(w->analyzerTraces->transformCount(), 0u);
}

TEST_F(EqAnalyser, RefreshCopiesOnlyWhileOn)
{
    auto w = make(2);
    ZvAnalyserRing ring(2);
    w->setAnalyzerSource(2, ring.blocks());
    fillSine(ring, 0, 1000.0, 44100.0);
    // With the analyser off the copy keeps its zeros. Input sample 10 is 0.5 * sin(1.425), about
    // 0.49, so a copy made too early would show.
    w->ParameterChanged(); // analyser off
    EXPECT_EQ(w->analyzerBlockCopy[0].writeIndex, 0u);
    EXPECT_EQ(w->analyzerBlockCopy[0].samples[10], 0.0f);
    w->setAnalyzerOn(true);
    w->ParameterChanged();
    EXPECT_EQ(w->analyzerBlockCopy[0].writeIndex, ring.blocks()[0].writeIndex);
    EXPECT_EQ(w->analyzerBlockCopy[0].samples[10], ring.blocks()[0].samples[10]);
}

TEST_F(EqAnalyser, TracesAtALowHostRate)
{
    // At 32 kHz the axis still ends at 22050 Hz: columns past 16 kHz have no bins and rest on the floor.
    auto w = make(2);
    // The plotter works in fractions of the sample rate, so each position below divides by 32000:
    // 1 kHz is 0.03125 and 18 kHz is 0.5625, beyond the 0.5 where the bins end.
    w->SetSampleRate(32000.0);
    ZvAnalyserRing ring(2);
    fillSine(ring, 0, 1000.0, 32000.0);
    fillSine(ring, 1, 4000.0, 32000.0);
    w->setAnalyzerSource(2, ring.blocks());
    w->setAnalyzerOn(true);
    w->SetParameterValue(static_cast<unsigned>(w->getSlotCount() - 4), 1 + 4 + 8, true); // instantaneous, L, R
    w->ParameterChanged();
    const juce::Image image = paintWidget(*w);
    EXPECT_EQ(w->analyzerTraces->transformCount(), 2u);
    const auto& plotter = w->getPlotter();
    const auto plot = w->getPlotArea();
    const int at1k = int(plotter.xToPixel(1000.0 / 32000.0)), at4k = int(plotter.xToPixel(4000.0 / 32000.0));
    const int high = int(plotter.xToPixel(18000.0 / 32000.0));
    // Trace heights are negative downwards from the top of the plot, so a value above minus half
    // the height is a peak in the upper half. The floor lies 10 pixels below the plot.
    EXPECT_GT(w->analyzerTraces->instantaneousTrace(0)[at1k], -plot.getHeight() / 2.0f);
    EXPECT_GT(w->analyzerTraces->instantaneousTrace(1)[at4k], -plot.getHeight() / 2.0f);
    EXPECT_EQ(w->analyzerTraces->instantaneousTrace(0)[high], float(-plot.getHeight() - 10));
    // The left trace is white, the right one red, written into the picture.
    const auto columnHas = [&](int x, auto test) {
        for (int y = plot.getY(); y < plot.getBottom(); ++y)
            if (test(image.getPixelAt(x, y)))
                return true;
        return false;
    };
    EXPECT_TRUE(columnHas(at1k, [](juce::Colour c) { return c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250; }));
    EXPECT_TRUE(columnHas(at4k, [](juce::Colour c) { return c.getRed() > 250 && c.getGreen() < 10 && c.getBlue() < 10; }));
}
}
