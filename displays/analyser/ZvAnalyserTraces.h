#pragma once

// The spectrum model behind the analyser overlays of the EQ and crossover displays: per channel the power
// spectrum of the newest 2048 ring samples (zero-filled to 8192 points, 4097 bins), turned into an
// instantaneous and an averaged trace over the pixel columns of a plot, in a level scale where 96 dB span the
// plot height and each bin k is weighted by k + 1 (+3 dB per octave). Levels are pixel offsets from the plot's
// top, 0 at the top, negative downwards. Bins are read only up to 4096 (Nyquist of the analysed samples);
// columns past it lie on the floor, and columns outside the trace arrays are never written.
//
// Threads: message thread only (paint). No allocation except in setChannelCount and resize.

#include "displays/analyser/ZvAnalyserRing.h"
#include "displays/maths/TezDComplexFourierSink.h"
#include "displays/plot/ZvGraphPlotter.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

struct ZvAnalyserTraceColours
{
    juce::Colour instantaneous, average;
};

class ZvAnalyserTraces
{
public:
    static constexpr int kTransform = 8192;
    static constexpr int kBins = kTransform / 2 + 1;
    static constexpr float kAveraging = 0.02f;

    // 2^-13 / (10^-1.8 x 5243169), each step rounded to float.
    static float levelConstant();
    // max(-H - 10, log10(v) x H x 10/96).
    static float level(double weightedPower, int plotHeight);
    // Left channel white and yellow, right channel red and (0, 128, 255).
    static ZvAnalyserTraceColours coloursOf(int channel);

    explicit ZvAnalyserTraces(float sampleRate);

    // Message thread: trace arrays and reset bits for `channels`; every channel restarts its average. Allocates.
    void setChannelCount(int channels);
    // Message thread: every trace array gets `columns` entries (new ones 0) and every channel restarts. Allocates.
    void resize(int columns);
    // Message thread: the next trace of every channel takes its levels as the averages.
    void resetAverages();

    int channelCount() const { return static_cast<int>(averages.size()); }
    int columnCount() const { return columns; }
    bool resetPending(int channel) const;
    // Transforms run so far (for the "nothing is computed" paths).
    std::uint64_t transformCount() const { return transforms; }

    // Message thread: the power spectrum of a ring block (kBins values, owned by this object).
    const float* spectrum(const ZvAnalyserRingBlock& block);

    // Message thread: both traces of `channel` for layer scale s: plot columns L..R-1 of the layer, plot height
    // H layer pixels, bin k at normalised frequency k x ratio / 8192 through the plot's mapping. Clears the
    // channel's reset bit.
    void compute(int channel, const ZvAnalyserRingBlock& block, const ZvGraphPlotter& plot, double s, int left,
                 int right, int height, float ratio);

    const float* averageTrace(int channel) const { return averages[static_cast<std::size_t>(channel)].data(); }
    const float* instantaneousTrace(int channel) const { return instants[static_cast<std::size_t>(channel)].data(); }

    // Message thread: column x from y1 to y2 (both included, limited to top..bottom) set to `pixel`, replacing
    // what was there; nothing when both limited ends lie on the top or on the bottom.
    static void fillTraceColumn(juce::Image::BitmapData& pixels, int x, int y1, int y2, juce::PixelARGB pixel,
                                int top, int bottom);
    // Message thread: the chosen traces of `channel` as vertical runs over columns x0 + 1 .. x1 - 1.
    void draw(juce::Image::BitmapData& pixels, int channel, bool instantaneous, bool average, std::uint8_t alpha,
              int top, int bottom, int x0, int x1) const;

private:
    float updateAverage(std::vector<float>& avg, int column, float lev, bool reset, int height) const;

    TezDComplexFourierSink sink;
    std::vector<float> power;
    std::vector<float> gathered;
    std::vector<std::vector<float>> averages, instants;
    std::vector<bool> resets;
    int columns = 0;
    std::uint64_t transforms = 0;
};
