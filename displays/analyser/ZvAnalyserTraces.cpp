/*
 * Turns ring blocks into two curves per channel and paints them into a bitmap. compute takes a
 * power spectrum, converts it to pixel levels and walks the plot from left to right, first bin by
 * bin with straight lines between, then column by column once bins crowd closer than a pixel.
 * Averages blend over successive calls unless the channel's reset bit is set, which compute
 * clears. The arrays must be sized by setChannelCount and resize before draw has anything to show.
 */
#include "displays/analyser/ZvAnalyserTraces.h"

#include <algorithm>
#include <cmath>

float ZvAnalyserTraces::levelConstant()
{
    static const float k = float(std::pow(2.0, -13.0) / double(float(std::pow(10.0, -1.8) * 5243169.0)));
    return k;
}

float ZvAnalyserTraces::level(double weightedPower, int plotHeight)
{
    // For a height of 192 a factor of ten in power is 20 pixels, so 0.001 gives -60. Zero power
    // gives minus infinity and ends on the floor, as NaN does.
    const float h = float(double(plotHeight) * 10.0 / 96.0);
    const float floor = float(-plotHeight - 10);
    const float v = float(std::log10(weightedPower)) * h;
    return std::isnan(v) ? floor : std::max(floor, v);
}

ZvAnalyserTraceColours ZvAnalyserTraces::coloursOf(int channel)
{
    if (channel == 0)
        return { juce::Colour(255, 255, 255), juce::Colour(255, 255, 0) };
    return { juce::Colour(255, 0, 0), juce::Colour(0, 128, 255) };
}

ZvAnalyserTraces::ZvAnalyserTraces(float sampleRate)
    : sink(ZvAnalyserRingBlock::kWindow, sampleRate, 2), power(kBins, 0.0f), gathered(ZvAnalyserRingBlock::kWindow)
{
}

void ZvAnalyserTraces::setChannelCount(int channels)
{
    const auto n = static_cast<std::size_t>(std::max(0, channels));
    averages.assign(n, std::vector<float>(static_cast<std::size_t>(columns), 0.0f));
    instants.assign(n, std::vector<float>(static_cast<std::size_t>(columns), 0.0f));
    // A fresh 0 would mean the plot's top edge, so the reset bit makes the next compute replace it
    // instead of blending with it.
    resets.assign(n, true);
}

void ZvAnalyserTraces::resize(int newColumns)
{
    columns = std::max(0, newColumns);
    for (auto& a : averages)
        a.resize(static_cast<std::size_t>(columns), 0.0f);
    for (auto& a : instants)
        a.resize(static_cast<std::size_t>(columns), 0.0f);
    resetAverages();
}

void ZvAnalyserTraces::resetAverages() { std::fill(resets.begin(), resets.end(), true); }

bool ZvAnalyserTraces::resetPending(int channel) const
{
    return channel >= 0 && channel < channelCount() && resets[static_cast<std::size_t>(channel)];
}

const float* ZvAnalyserTraces::spectrum(const ZvAnalyserRingBlock& block)
{
    ++transforms;
    return sink.computePowerSpectrum(ZvAnalyserRing::window(block, gathered.data()), power.data());
}

float ZvAnalyserTraces::updateAverage(std::vector<float>& avg, int column, float lev, bool reset, int height) const
{
    const bool inside = column >= 0 && column < columns;
    // An average of -100 meeting a level of -50 moves 2% of the way, to -99. A column outside the
    // array has no history and takes the level itself, which is returned for interpolation but not
    // stored.
    const float old = inside ? avg[static_cast<std::size_t>(column)] : lev;
    float a = reset ? lev : old + (lev - old) * kAveraging;
    if (std::isnan(a) || a >= 0.0f)
        a = float(-height - 1);
    if (inside)
        avg[static_cast<std::size_t>(column)] = a;
    return a;
}

void ZvAnalyserTraces::compute(int channel, const ZvAnalyserRingBlock& block, const ZvGraphPlotter& plot, double s,
                               int left, int right, int height, float ratio)
{
    // The negated comparisons also reject NaN. Returning this early leaves a pending reset for the
    // next valid call.
    if (channel < 0 || channel >= channelCount() || !(ratio > 0.0f) || !(s > 0.0))
        return;
    const float* p = spectrum(block);
    const auto ch = static_cast<std::size_t>(channel);
    const bool reset = resets[ch];
    resets[ch] = false;
    auto& avg = averages[ch];
    auto& inst = instants[ch];
    const float k = levelConstant();
    const auto put = [&](int column, float value) {
        if (column >= 0 && column < columns)
            inst[static_cast<std::size_t>(column)] = value;
    };
    const auto lev = [&](double v) { return level(v, height); };
    constexpr int lastBin = kBins - 1;

    // Bin phase: while bins lie at least a pixel apart, each bin sets its own column.
    double b = left;
    float previousAverage = 0.0f, previousLevel = 0.0f;
    for (int i = 0; i < lastBin; ++i)
    {
        double a = float(plot.xToPixel(double(i) * ratio / kTransform) * s);
        b = float(plot.xToPixel(double(i + 1) * ratio / kTransform) * s);
        // The first pair is never skipped, because it sets previousLevel and previousAverage. On
        // leaving, b holds the position of bin i + 1, where the column phase takes over.
        if (i > 0 && b - a < 1.0)
            break;
        // The 1e-12 keeps log10 finite for a silent bin.
        const float current = lev((double(p[i + 1]) + 1e-12) * k * (i + 2));
        a = std::max(double(left), a);
        b = std::max(double(left), b);
        const int c0 = int(a), c1 = int(b);
        if (i == 0)
        {
            previousLevel = lev((double(p[0]) + 1e-12) * k);
            previousAverage = updateAverage(avg, c0, previousLevel, reset, height);
            put(c0, previousLevel);
        }
        const float currentAverage = updateAverage(avg, c1, current, reset, height);
        put(c1, current);
        // Levels of -40 at a = 10 and -20 at b = 14 put -40, -35, -30 and -25 into columns 10 to
        // 13. The loop runs only when c0 < c1, so b - a is not zero here. Averages between bins
        // are interpolated too, not blended over time on their own.
        for (int m = 0; c0 + m < c1; ++m)
        {
            const int column = c0 + m;
            if (column >= 0 && column < columns)
            {
                avg[static_cast<std::size_t>(column)] =
                    float(previousAverage + m * (currentAverage - previousAverage) / (b - a));
                inst[static_cast<std::size_t>(column)] = float(previousLevel + m * (current - previousLevel) / (b - a));
            }
        }
        previousAverage = currentAverage;
        previousLevel = current;
    }

    // Column phase: each remaining column takes the mean of the bins it covers.
    if (!(b < right))
        return;
    const int first = int(b);
    // Inverse of the bin phase's mapping: with a ratio of 1, x = 0.25 is bin 2048.
    const double binsPerX = kTransform / double(ratio);
    const auto binAt = [&](double pixel) {
        const double bin = binsPerX * plot.pixelToX(pixel / s);
        return std::isnan(bin) ? lastBin : int(std::clamp(bin, 0.0, double(lastBin)));
    };
    int k0 = binAt(b);
    for (int j = first; j < right; ++j)
    {
        if (k0 >= lastBin)
        {
            // Past the Nyquist frequency of the analysed samples: no bins, the traces rest on the floor.
            const float floor = float(-height - 10);
            updateAverage(avg, j, floor, true, height);
            put(j, floor);
            continue;
        }
        // The bin at the column's right edge becomes the next k0, so averaged ranges meet without
        // overlap: k0 = 100 and k1 = 103 average bins 100 to 102 with weights 101 to 103. A column
        // too narrow to span a bin uses bin k1 alone.
        const int k1 = binAt(j + 1.0);
        double v;
        if (k1 - k0 < 1)
            v = (double(p[k1]) + 1e-12) * (k1 + 1);
        else
        {
            double sum = 0.0;
            for (int n = k0; n < k1; ++n)
                sum += double(n + 1) * p[n];
            v = sum / (k1 - k0) + 1e-12;
        }
        const float current = lev(v * k);
        updateAverage(avg, j, current, reset, height);
        put(j, current);
        k0 = k1;
    }
}

void ZvAnalyserTraces::fillTraceColumn(juce::Image::BitmapData& pixels, int x, int y1, int y2, juce::PixelARGB pixel,
                                       int top, int bottom)
{
    y1 = std::clamp(y1, top, bottom);
    y2 = std::clamp(y2, top, bottom);
    // Skips runs lying wholly beyond one edge, so a trace resting on the floor leaves no line
    // along the bottom.
    if (y1 == y2 && (y1 == top || y1 == bottom))
        return;
    if (x < 0 || x >= pixels.width)
        return;
    const int from = std::max(0, std::min(y1, y2)), to = std::min(pixels.height - 1, std::max(y1, y2));
    // The cast needs a bitmap in ARGB format.
    for (int y = from; y <= to; ++y)
        *reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(x, y)) = pixel;
}

void ZvAnalyserTraces::draw(juce::Image::BitmapData& pixels, int channel, bool instantaneous, bool average,
                            std::uint8_t alpha, int top, int bottom, int x0, int x1) const
{
    if (channel < 0 || channel >= channelCount() || columns == 0 || (!instantaneous && !average))
        return;
    const auto colours = coloursOf(channel);
    juce::PixelARGB instPixel = colours.instantaneous.withAlpha(alpha).getPixelARGB();
    juce::PixelARGB avgPixel = colours.average.withAlpha(alpha).getPixelARGB();
    const float* inst = instantaneousTrace(channel);
    const float* avg = averageTrace(channel);
    const int start = std::clamp(x0, 0, columns - 1);
    int yInst = int(float(top) - inst[start]), yAvg = int(float(top) - avg[start]);
    const int end = std::min(x1, columns);
    // Filling from the previous column's y to this one's keeps steep slopes connected: with top
    // 10, levels of -60 and -63 fill rows 70 to 73. The column at start only supplies the first y.
    for (int x = start + 1; x < end; ++x)
    {
        if (instantaneous)
        {
            const int y = int(float(top) - inst[x]);
            fillTraceColumn(pixels, x, yInst, y, instPixel, top, bottom);
            yInst = y;
        }
        if (average)
        {
            const int y = int(float(top) - avg[x]);
            fillTraceColumn(pixels, x, yAvg, y, avgPixel, top, bottom);
            yAvg = y;
        }
    }
}
