#pragma once

// What the detector gain history shows: per editor tick, values 1 (detector) and 2 (gain) of a meter record
// in dB (20 log10(v + 1e-11), so silence lies at -220 dB); a pause of 1 s or more clears the history; and the
// geometry of its lines and traces: 0 dB on the top line, -1/dbScale dB on the bottom, everything within
// y + 1 .. y + H + 3. A plot height of 0 makes drags do nothing.
//
// Thread: message thread only.

#include "displays/histories/ZvHistoryList.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct VekMeterRecord;

struct ZvDetectorPoint
{
    double time = 0.0;
    float detectorDb = 0.0f;
    float gainDb = 0.0f;
};

class ZvDetectorGainHistoryModel
{
public:
    explicit ZvDetectorGainHistoryModel(double historySeconds) : historyLength(historySeconds) {}

    bool tick(const VekMeterRecord* record, double t);

    // Range index 1..5 gives 1/6, 1/12, 1/24, 1/48, 1/96; other indexes keep the scale.
    void setRangeIndex(std::int32_t index);
    std::int32_t getRangeIndex() const { return rangeIndex; }
    double getDbScale() const { return dbScale; }

    static int plotWidth(juce::Rectangle<int> b) { return b.getWidth() < 3 ? 0 : b.getWidth() - 2; }
    static int plotHeight(juce::Rectangle<int> b) { return b.getHeight() < 3 ? 0 : b.getHeight() - 2; }
    // The row of a level in dB, clamped to y + 1 .. y + H + 3.
    double rowOf(double db, juce::Rectangle<int> b) const;
    double pointX(double time, juce::Rectangle<int> b) const;
    // A drag of dy pixels from a start level: at most 0 dB; the start itself when the plot has no height.
    double dragged(double start, double dy, juce::Rectangle<int> b) const;

    double historyLength;
    double lastTick = 0.0;
    ZvHistoryList<ZvDetectorPoint> points;

private:
    // Index 3 (24 dB) goes with the 1/24 scale, so the menu ticks the range shown.
    std::int32_t rangeIndex = 3;
    double dbScale = 1.0 / 24.0;
};
