#pragma once

// What the pitch history shows: per editor tick, the two oscillators' frequencies (from the rotation cosines
// of the 'ptch' meter record) and levels, kept for the history length plus 0.1 s; and where a point lands.
// A frequency above 440 Hz at the newest point is replaced by the next tick's, so a single glitch never
// stays. Record values outside [-1, 1] are clamped before acos.
//
// Thread: message thread only.

#include "displays/histories/ZvHistoryList.h"

#include <juce_graphics/juce_graphics.h>

struct VekMeterRecord;

struct ZvPitchPoint
{
    double time = 0.0;
    double frequency1 = 0.0, frequency2 = 0.0; // Hz
    double level1 = 0.0, level2 = 0.0;         // 0..1 expected
};

class ZvPitchHistoryModel
{
public:
    static constexpr double kTopFrequency = 440.0;

    explicit ZvPitchHistoryModel(double historySeconds) : historyLength(historySeconds) {}

    // One tick at time t: true when a point was added (a record is bound).
    bool tick(const VekMeterRecord* record, double t);

    void setSampleRate(float rate) { sampleRate = rate; }
    float getSampleRate() const { return sampleRate; }
    double getHistoryLength() const { return historyLength; }
    double getLastTick() const { return lastTick; }
    const ZvHistoryList<ZvPitchPoint>& getPoints() const { return points; }

    // Where a point of that age and frequency lands in the drawing bounds.
    double pointX(double time, juce::Rectangle<int> bounds) const;
    static double pointY(double frequency, juce::Rectangle<int> bounds);
    // The trace alpha of a level: sqrt of the level within 0..1.
    static float levelAlpha(double level);

private:
    double historyLength;
    double lastTick = 0.0;
    float sampleRate = 44100.0f;
    ZvHistoryList<ZvPitchPoint> points;
};
