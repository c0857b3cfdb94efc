#pragma once

// What the meter history shows: per editor tick, value 1 of a meter record in dB (0 for a value of 0,
// plus the output gain offset when included and not suppressed), kept for the history length plus 0.1 s;
// and where a point lands: around the centre line, dbScale of half the height per dB.
//
// Thread: message thread only.

#include "displays/histories/ZvHistoryList.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct VekMeterRecord;

struct ZvHistoryPoint
{
    double time = 0.0;
    double value = 0.0; // dB
};

class ZvMeterHistoryModel
{
public:
    explicit ZvMeterHistoryModel(double historySeconds) : historyLength(historySeconds) {}

    bool tick(const VekMeterRecord* record, double t);

    // Range index 1..5 gives 1/3, 1/6, 1/12, 1/24, 1/36; other indexes keep the scale.
    void setRangeIndex(std::int32_t index);
    std::int32_t getRangeIndex() const { return rangeIndex; }
    double getDbScale() const { return dbScale; }

    double pointX(double time, juce::Rectangle<int> bounds) const;
    double pointY(double db, juce::Rectangle<int> bounds) const;

    double historyLength;
    double outputGainDb = 1.0;
    bool includeOutputGain = false;
    bool autoSensitivity = true;
    bool suppressGainOffset = false;
    double lastTick = 0.0;
    ZvHistoryList<ZvHistoryPoint> points;

private:
    std::int32_t rangeIndex = 4;
    double dbScale = 1.0 / 24.0;
};
