#pragma once

// The oscillators' recent frequencies as two scrolling traces over a background picture, each as bright as
// its oscillator is loud: green for oscillator 1, yellow for oscillator 2; 0 .. 440 Hz bottom to top, the
// newest point at the right edge. Bound to the 'ptch' meter record; one point per editor meter tick.
//
// Thread: message thread only.

#include "displays/ZvDisplayClock.h"
#include "displays/histories/ZvPitchHistoryModel.h"

#include "widgets/base/ZvWidget.h"

class ZvPitchHistory : public ZvWidget
{
public:
    explicit ZvPitchHistory(double historySeconds);
    ~ZvPitchHistory() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void SetSampleRate(double rate) override { model.setSampleRate(float(rate)); }
    void SetDataSource(unsigned int index, const void* record) override;
    void ParameterChanged() override;
    void SetBufferedToImage(bool) override {}

    void SetClock(ZvDisplayClock c) { clock = std::move(c); }
    const ZvPitchHistoryModel& getModel() const { return model; }
    // The rows the last tick repainted for a trace (1 or 2), every column of them.
    juce::Range<int> getRepaintedRows(int trace) const { return repaintedRows[trace - 1]; }
    // Under a clip of more rows than this, each segment of a trace is filled under a clip of its own rows.
    static constexpr int kOwnClipAboveRows = 96;
    static constexpr float kStrokeWidth = 4.0f;

private:
    void drawTrace(juce::Graphics& g, int trace);
    // Each segment of a trace that shows (not see-through), with its colour.
    template <typename Use>
    void forEachSegment(int trace, Use&& use);
    // The rows a segment's stroke may reach; of all shown segments of a trace.
    static juce::Range<int> segmentRows(const juce::Line<float>& line);
    juce::Range<int> traceRows(int trace);

    const VekMeterRecord* source = nullptr;
    ZvPitchHistoryModel model;
    juce::Image background;
    ZvDisplayClock clock = zvDefaultDisplayClock();
    juce::Range<int> shownRows[2], repaintedRows[2];
    juce::Path stroke;
};
