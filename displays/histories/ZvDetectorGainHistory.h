#pragma once

// The recent detector (white) and gain (green) levels of one meter record in dB, both filled, under three
// lines: a threshold, a second threshold relative to it (purple) and a level line. The two thresholds drag
// (never above 0 dB), each with a value box while the mouse is inside; a click elsewhere opens the range /
// history-length menu. Slots: 0 threshold, 1 relative threshold, 2 level line (dB), 3 a stored flag,
// 4 range index 1..5; every value is clamped to its slot's range first.
//
// Thread: message thread only.

#include "displays/ZvDisplayClock.h"
#include "displays/histories/ZvDetectorGainHistoryModel.h"

#include "widgets/base/ZvWidget.h"

class ZvDetectorGainHistory : public ZvWidget
{
public:
    explicit ZvDetectorGainHistory(double historySeconds);
    ~ZvDetectorGainHistory() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void SetDataSource(unsigned int index, const void* record) override;
    void ParameterChanged() override;
    void SetBufferedToImage(bool) override {}

    void SetShowBackground(bool show);
    void SetClock(ZvDisplayClock c) { clock = std::move(c); }
    const ZvDetectorGainHistoryModel& getModel() const { return model; }
    double getThreshold() const { return threshold; }
    double getRelativeThreshold() const { return relativeThreshold; }
    bool isOverThreshold() const { return overThreshold; }
    bool isOverRelative() const { return overRelative; }
    void applyMenuResult(int result);

private:
    void updateHover(juce::Point<int> p);
    void drawValueBox(juce::Graphics& g, int left, double lineY, double value, juce::Colour colour, bool highlighted,
                      juce::Rectangle<int>& hit);
    void endDragGesture();

    const VekMeterRecord* source = nullptr;
    ZvDetectorGainHistoryModel model;
    double threshold = -144.0, relativeThreshold = -10.0, levelLine = -144.0;
    bool storedFlag = false;
    bool showBackground = false;
    bool mouseInside = false, overThreshold = false, overRelative = false, dragging = false;
    int dragSlot = 0;
    double dragStart = 0.0;
    juce::Rectangle<int> thresholdBox, relativeBox, thresholdBand, relativeBand;
    ZvDisplayClock clock = zvDefaultDisplayClock();
    juce::WeakReference<ZvDetectorGainHistory>::Master masterReference;
    friend class juce::WeakReference<ZvDetectorGainHistory>;
};
