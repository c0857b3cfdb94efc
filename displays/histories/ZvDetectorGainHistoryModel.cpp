/*
 * Stores meter samples as timed dB points and converts between dB, time and pixels, with time
 * measured back from the last tick.
 */
#include "displays/histories/ZvDetectorGainHistoryModel.h"

#include "core/framework/IVekPlugIn.h"

#include <algorithm>
#include <cmath>

namespace
{
float levelDb(float v)
{
    const double db = 20.0 * std::log10(double(v) + 1e-11);
    return std::isfinite(db) ? float(db) : -220.0f; // negative values have no level
}
}

bool ZvDetectorGainHistoryModel::tick(const VekMeterRecord* record, double t)
{
    const double previous = lastTick;
    lastTick = t;
    if (record == nullptr)
        return false;
    // The extra 0.1 s keeps points just beyond the left edge. A gap of a second or more restarts
    // the history.
    if (t - previous < 1.0)
        points.dropBefore(t - historyLength - 0.1);
    else
        points.clear();
    points.append({ t, levelDb(record->words[0]), levelDb(record->words[1]) });
    return true;
}

void ZvDetectorGainHistoryModel::setRangeIndex(std::int32_t index)
{
    rangeIndex = index;
    static constexpr double scales[] = { 1.0 / 6, 1.0 / 12, 1.0 / 24, 1.0 / 48, 1.0 / 96 };
    // An index outside 1..5 is stored but leaves the scale unchanged.
    if (index >= 1 && index <= 5)
        dbScale = scales[index - 1];
}

double ZvDetectorGainHistoryModel::rowOf(double db, juce::Rectangle<int> b) const
{
    const int H = plotHeight(b);
    const double k = -H * dbScale;
    // 0 dB sits at the top: with H 120 and the 12 dB range, -6 dB lies 60 pixels lower.
    return std::clamp(k * db + b.getY() + 2, double(b.getY() + 1), double(b.getY() + H + 3));
}

double ZvDetectorGainHistoryModel::pointX(double time, juce::Rectangle<int> b) const
{
    const int W = plotWidth(b);
    const double perSecond = historyLength > 0.0 ? (W - 1) / historyLength : 0.0;
    return (time - lastTick) * perSecond + b.getX() + W;
}

double ZvDetectorGainHistoryModel::dragged(double start, double dy, juce::Rectangle<int> b) const
{
    const double perDb = plotHeight(b) * dbScale;
    if (!(perDb > 0.0))
        return start;
    // Dragging down lowers the value; at 10 pixels per dB, 30 pixels take off 3 dB.
    return std::min(0.0, start - dy / perDb);
}
