/*
 * Converts rotation cosines to frequencies at the current sample rate, stores them per tick, and
 * maps points to pixels and levels to alpha. Stored points hold Hz, so a new sample rate does not
 * rescale them.
 */
#include "displays/histories/ZvPitchHistoryModel.h"

#include "core/framework/IVekPlugIn.h"

#include <algorithm>
#include <cmath>

namespace
{
double frequencyOf(float cosine, float sampleRate)
{
    // A cosine of 0 is a quarter turn per sample, which is 11025 Hz at 44100.
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    return double(float(angle / (2.0f * juce::MathConstants<float>::pi)) * sampleRate);
}
}

bool ZvPitchHistoryModel::tick(const VekMeterRecord* record, double t)
{
    lastTick = t;
    if (record == nullptr)
        return false;
    points.dropBefore(t - historyLength - 0.1);
    ZvPitchPoint p;
    p.time = t;
    p.frequency1 = frequencyOf(record->words[0], sampleRate);
    p.frequency2 = frequencyOf(record->words[2], sampleRate);
    p.level1 = record->words[1];
    p.level2 = record->words[3];
    if (ZvPitchPoint* tail = points.tail())
    {
        if (tail->frequency1 > kTopFrequency)
            tail->frequency1 = p.frequency1;
        if (tail->frequency2 > kTopFrequency)
            tail->frequency2 = p.frequency2;
    }
    points.append(p);
    return true;
}

double ZvPitchHistoryModel::pointX(double time, juce::Rectangle<int> b) const
{
    const double pixelsPerSecond = historyLength > 0.0 ? (b.getWidth() - 1) / historyLength : 0.0;
    return (time - lastTick) * pixelsPerSecond + (b.getX() + b.getWidth()) - 1;
}

double ZvPitchHistoryModel::pointY(double frequency, juce::Rectangle<int> b)
{
    const double h = b.getHeight();
    // With y = 0 and height 240, 0 Hz lands on row 220, 220 Hz on 120 and 440 Hz on 20.
    const double y = (h - 20.0) - (h - 40.0) * frequency / kTopFrequency;
    return std::clamp(y, double(b.getY()), double(b.getY() + b.getHeight()));
}

float ZvPitchHistoryModel::levelAlpha(double level)
{
    // The negated test also catches NaN. A level of 0.25 gives alpha 0.5.
    if (!(level > 0.0))
        return 0.0f;
    return float(std::sqrt(std::min(level, 1.0)));
}
