#pragma once

// The recent level of one meter value in dB as a filled green curve scrolling right to left around a centre
// line, over an optional black rounded background. A click opens the range / output-gain / auto-sensitivity
// menu inside a gesture on slot 0. Slots: 0 output gain offset (dB), 1 gain-offset suppression, 2 range index
// 1..5, 3 include output gain, 4 auto sensitivity (stored and reported only).
//
// Thread: message thread only.

#include "displays/ZvDisplayClock.h"
#include "displays/histories/ZvMeterHistoryModel.h"

#include "widgets/base/ZvWidget.h"

class ZvMeterHistory : public ZvWidget
{
public:
    // One menu row: id, text, help text, enabled (0 for a separator).
    struct MenuRow
    {
        int id;
        const char* text;
        const char* help;
        bool enabled;
    };
    static const std::vector<MenuRow>& menuRows();

    explicit ZvMeterHistory(double historySeconds);
    ~ZvMeterHistory() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void SetDataSource(unsigned int index, const void* record) override;
    void ParameterChanged() override;
    void SetBufferedToImage(bool) override {}

    void SetShowBackground(bool show);
    void SetClock(ZvDisplayClock c) { clock = std::move(c); }
    const ZvMeterHistoryModel& getModel() const { return model; }
    // Applies a menu result as a click would.
    void applyMenuResult(int result);

private:
    const VekMeterRecord* source = nullptr;
    ZvMeterHistoryModel model;
    bool showBackground = false;
    ZvDisplayClock clock = zvDefaultDisplayClock();
    juce::WeakReference<ZvMeterHistory>::Master masterReference;
    friend class juce::WeakReference<ZvMeterHistory>;
};
