/*
 * Checks the path from stored samples to a drawn spectrum: the ring buffer and its window, the
 * level scale, the traces computed per pixel column, and the column runs written to an image.
 * Sines of known frequency are used because the plotter can then say at which column the peak has
 * to appear. Frequencies are passed to the plotter divided by 44100 even when the samples have
 * another rate; compute receives that rate as a ratio to 44100.
 */
#include "displays/analyser/ZvAnalyserTraces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
ZvGraphPlotter logPlot(double left, double right)
{
    ZvGraphPlotter p;
    p.setInsetEnabled(0);
    // Pixel and data ranges and the scale modes are all set before updatePlotRect. The vertical
    // range of 10^-1.25 to 10^1.25 is 25 dB to either side of 1.
    p.setPixelRangeX(left, right);
    p.setPixelRangeY(20, 220);
    p.setDataRangeX(10.0 / 44100.0, 22050.0 / 44100.0);
    p.setXScaleMode(2);
    p.setDataRangeY(std::pow(10.0, -1.25), std::pow(10.0, 1.25));
    p.setYLogScale(1);
    p.updatePlotRect();
    return p;
}

TEST(AnalyserRing, WindowStartsPast128OldestSamples)
{
    ZvAnalyserRingBlock block;
    // Each sample equals its own index, so a value read from the window tells where it came from.
    std::iota(block.samples, block.samples + ZvAnalyserRingBlock::kSamples, 0.0f);
    std::vector<float> scratch(ZvAnalyserRingBlock::kWindow);
    const struct
    {
        std::uint32_t index;
        float first, last;
        bool inPlace;
    } cases[] = { { 2048, 0, 2047, true }, { 0, 128, 2175, false }, { 100, 228, 99, false }, { 2175, 127, 2174, false } };
    // The window starts at (writeIndex + 128) mod 2176 and is 2048 long. Index 100 starts at 228
    // and ends at 2275 - 2176 = 99. Only a start of 0, from index 2048, is returned in place; the
    // others go through scratch, even where the samples would be contiguous, as with index 0.
    for (const auto& c : cases)
    {
        block.writeIndex = c.index;
        const float* w = ZvAnalyserRing::window(block, scratch.data());
        EXPECT_EQ(w == block.samples, c.inPlace) << c.index;
        EXPECT_EQ(w[0], c.first) << c.index;
        EXPECT_EQ(w[ZvAnalyserRingBlock::kWindow - 1], c.last) << c.index;
    }
    block.writeIndex = 100;
    const float* w = ZvAnalyserRing::window(block, scratch.data());
    // Position 1947 is the last sample before the wrap; the next one comes from the start of the
    // ring.
    EXPECT_EQ(w[2175 - 228], 2175.0f);
    EXPECT_EQ(w[2175 - 228 + 1], 0.0f);
}

TEST(AnalyserRing, PushWrapsAndCopies)
{
    ZvAnalyserRing ring(2);
    std::vector<float> samples(3000);
    std::iota(samples.begin(), samples.end(), 1.0f);
    ring.push(1, samples.data(), 3000);
    ring.push(5, samples.data(), 10); // no such channel
    EXPECT_EQ(ring.blocks()[0].writeIndex, 0u);
    // 3000 samples go once round the 2176 slots and 824 further. Slot 0 is thus overwritten by the
    // 2177th sample, while slot 2175 still holds the 2176th.
    EXPECT_EQ(ring.blocks()[1].writeIndex, 3000u - 2176u);
    EXPECT_EQ(ring.blocks()[1].samples[0], 2177.0f);
    EXPECT_EQ(ring.blocks()[1].samples[2175], 2176.0f);
    std::vector<ZvAnalyserRingBlock> copy(2);
    ZvAnalyserRing::copyBlocks(ring.blocks(), copy.data(), 2);
    EXPECT_EQ(std::memcmp(copy.data(), ring.blocks(), 2 * sizeof(ZvAnalyserRingBlock)), 0);
}

TEST(AnalyserTraces, LevelScale)
{
    EXPECT_NEAR(ZvAnalyserTraces::levelConstant(), 1.4689811589e-9f, 1e-17f);
    EXPECT_EQ(float(std::pow(10.0, -1.8) * 5243169.0), 83098.625f);
    // A level is a pixel offset from the top, so 0 is the highest here. A factor of ten costs 200
    // / 9.6 = 20.83 pixels. 1e-30 would give -625 and zero has no logarithm; both stop at the
    // floor, the height plus 10 below the top.
    EXPECT_FLOAT_EQ(ZvAnalyserTraces::level(1.0, 200), 0.0f);
    EXPECT_FLOAT_EQ(ZvAnalyserTraces::level(1e-30, 200), -210.0f);
    EXPECT_FLOAT_EQ(ZvAnalyserTraces::level(0.1, 200), -20.833334f);
    EXPECT_FLOAT_EQ(ZvAnalyserTraces::level(0.0, 200), -210.0f);
}

TEST(AnalyserTraces, FillTraceColumn)
{
    const auto mark = juce::Colour(10, 20, 30).getPixelARGB();
    const struct
    {
        int y1, y2, written;
    } cases[] = { { 10, 10, 0 }, { 90, 90, 0 }, { 95, 99, 0 }, { 14, 18, 5 }, { 18, 14, 5 }, { 5, 12, 3 },
                  { 50, 50, 1 }, { 85, 120, 6 } };
    // The counts fit one rule: both ends are clamped to 10..90 and the run is filled inclusively
    // in either order, but nothing is written when both land on the same limit. So 5..12 becomes
    // 10..12 with 3 rows, and 95..99 becomes 90..90 with none.
    for (const auto& c : cases)
    {
        juce::Image image(juce::Image::ARGB, 4, 100, true);
        image.clear(image.getBounds(), juce::Colours::white);
        {
            // The inner scope ends the pixel access before the image is read back.
            juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
            ZvAnalyserTraces::fillTraceColumn(pixels, 1, c.y1, c.y2, mark, 10, 90);
        }
        int written = 0;
        for (int y = 0; y < 100; ++y)
            written += image.getPixelAt(1, y) == juce::Colour(10, 20, 30) ? 1 : 0;
        EXPECT_EQ(written, c.written) << c.y1 << ".." << c.y2;
    }
}

struct Sine
{
    ZvAnalyserRingBlock block;
    Sine(double hz, double rate, double amplitude)
    {
        for (std::uint32_t i = 0; i < ZvAnalyserRingBlock::kSamples; ++i)
            block.samples[i] = float(amplitude * std::sin(2.0 * 3.141592653589793 * hz * i / rate));
    }
};

int peakColumn(const float* trace, int from, int to)
{
    // The result is counted from the start of the trace, not from the first column searched; the
    // end column is excluded.
    return int(std::max_element(trace + from, trace + to) - trace);
}

TEST(AnalyserTraces, SineMakesItsPeakAtItsColumn)
{
    const ZvGraphPlotter plot = logPlot(40, 440);
    ZvAnalyserTraces traces(44100.0f);
    traces.setChannelCount(1);
    traces.resize(2 * 440);
    Sine sine(2000.0, 44100.0, 0.5);
    traces.compute(0, sine.block, plot, 1.0, 40, 440, 200, 1.0f);
    const int expected = int(plot.xToPixel(2000.0 / 44100.0));
    EXPECT_NEAR(peakColumn(traces.instantaneousTrace(0), 40, 440), expected, 2);
    // Right after a reset the average is the level wherever that lies below the top.
    for (int x = 40; x < 440; ++x)
    {
        const float inst = traces.instantaneousTrace(0)[x];
        if (inst < 0.0f)
        {
            EXPECT_FLOAT_EQ(traces.averageTrace(0)[x], inst) << x;
        }
        else
        {
            // Columns at or above the top start their average one pixel below the plot height
            // instead.
            EXPECT_EQ(traces.averageTrace(0)[x], -201.0f) << x;
        }
    }
    // Then it moves 2 % of the way per trace: silence pulls it down slowly.
    Sine silence(2000.0, 44100.0, 0.0);
    const float before = traces.averageTrace(0)[expected];
    traces.compute(0, silence.block, plot, 1.0, 40, 440, 200, 1.0f);
    const float now = traces.instantaneousTrace(0)[expected];
    EXPECT_NEAR(traces.averageTrace(0)[expected], before + (now - before) * 0.02f, 1e-3f);
    EXPECT_EQ(traces.transformCount(), 2u);
}

TEST(AnalyserTraces, LowRatesAndLargeScalesStayInsideTheirTables)
{
    // At 32 kHz bins end at 16 kHz while the axis runs to 22050 Hz; at scale 3 columns pass the arrays.
    const ZvGraphPlotter plot = logPlot(40, 440);
    for (double scale : { 1.0, 2.0, 3.0 })
    {
        ZvAnalyserTraces traces(44100.0f);
        traces.setChannelCount(1);
        traces.resize(2 * 440);
        Sine sine(1000.0, 32000.0, 0.5);
        // At scale 3 the right edge is 1320, beyond the 880 given to resize.
        const int left = int(40 * scale), right = int(440 * scale), height = int(200 * scale);
        traces.compute(0, sine.block, plot, scale, left, right, height, float(32000.0 / 44100.0));
        const int beyond = int(plot.xToPixel(18000.0 / 44100.0) * scale);
        if (beyond < traces.columnCount())
        {
            // 18 kHz lies above the 16 kHz where the bins end, so the column must sit on the
            // floor. The check is skipped where the column itself is past the arrays.
            EXPECT_EQ(traces.instantaneousTrace(0)[beyond], float(-height - 10)) << scale;
        }
        const int peak = int(plot.xToPixel(1000.0 / 44100.0) * scale);
        EXPECT_GT(traces.instantaneousTrace(0)[peak], float(-height) / 2.0f) << scale;
    }
}

TEST(AnalyserTraces, DrawWritesRunsInTheChannelColours)
{
    const ZvGraphPlotter plot = logPlot(40, 440);
    ZvAnalyserTraces traces(44100.0f);
    traces.setChannelCount(2);
    traces.resize(2 * 440);
    Sine sine(2000.0, 44100.0, 0.5);
    traces.compute(1, sine.block, plot, 1.0, 40, 440, 200, 1.0f);
    juce::Image image(juce::Image::ARGB, 460, 240, true);
    {
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
        traces.draw(pixels, 1, true, false, 128, 20, 218, 40, 439);
    }
    const int x = int(plot.xToPixel(2000.0 / 44100.0));
    int red = 0, other = 0;
    for (int y = 0; y < 240; ++y)
    {
        const auto c = image.getPixelAt(x, y);
        // Alpha 0 marks pixels draw left alone. JUCE stores ARGB pixels premultiplied, so red read
        // back at alpha 128 may be rounded, hence the limit of 250.
        if (c.getAlpha() == 0)
            continue;
        (c.getRed() >= 250 && c.getGreen() == 0 && c.getAlpha() == 128 ? red : other) += 1;
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
    for (int y = 0; y < 240; ++y)
        EXPECT_EQ(image.getPixelAt(39, y).getAlpha(), 0); // left of x0 + 1 nothing is written
}
}
