/*
 * Turns meter readings into timed dB points and maps them to pixels; tick sets the time from which
 * pointX measures age, so points drift left as ticks arrive.
 */
#include "displays/histories/ZvMeterHistoryModel.h"

#include "core/framework/IVekPlugIn.h"

#include <algorithm>
#include <cmath>

bool ZvMeterHistoryModel::tick(const VekMeterRecord* record, double t)
{
    lastTick = t;
    if (record == nullptr)
        return false;
    points.dropBefore(t - historyLength - 0.1);
    const float v = record->words[0];
    // A value of 1 gives 0 dB and 0.5 about -6 dB; 0 is kept apart because its logarithm is minus
    // infinity.
    double db = v == 0.0f ? 0.0 : double(20.0f * std::log10(v));
    if (!std::isfinite(db))
        db = v > 0.0f ? db : 0.0; // a negative value has no level: the centre line
    if (includeOutputGain && !suppressGainOffset)
        db += outputGainDb;
    points.append({ t, db });
    return true;
}

void ZvMeterHistoryModel::setRangeIndex(std::int32_t index)
{
    rangeIndex = index;
    static constexpr double scales[] = { 1.0 / 3, 1.0 / 6, 1.0 / 12, 1.0 / 24, 1.0 / 36 };
    if (index >= 1 && index <= 5)
        dbScale = scales[index - 1];
}

double ZvMeterHistoryModel::pointX(double time, juce::Rectangle<int> b) const
{
    const double perSecond = historyLength > 0.0 ? (b.getWidth() - 1) / historyLength : 0.0;
    return (time - lastTick) * perSecond + b.getX() + b.getWidth() - 1;
}

double ZvMeterHistoryModel::pointY(double db, juce::Rectangle<int> b) const
{
    // With y = 0, height 100 and scale 1/24, +12 dB lands on row 25 and +24 dB or more on row 0.
    const double c = b.getY() + b.getHeight() / 2.0;
    const double k = -(b.getHeight() / 2.0) * dbScale;
    return std::clamp(k * db + c, double(b.getY()), double(b.getY() + b.getHeight()));
}
