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

private:
    void drawTrace(juce::Graphics& g, int trace);

    const VekMeterRecord* source = nullptr;
    ZvPitchHistoryModel model;
    juce::Image background;
    ZvDisplayClock clock = zvDefaultDisplayClock();
};
