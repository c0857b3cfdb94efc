#pragma once

// The dB scale beside level meters: the labels of the meter tick table at the heights where a meter of the
// same outer size reaches their levels. Slot 0: the display range index 0..4. Labels only, no mouse.
//
// Thread: message thread only.

#include "displays/meters/ZvMeterScaleRenderer.h"

#include "widgets/base/ZvWidget.h"

#include <memory>

class ZvMeterCalibrationWidget : public ZvWidget
{
public:
    ZvMeterCalibrationWidget();
    ~ZvMeterCalibrationWidget() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;

    // The drawing bounds moved by (1, 1) and 2 smaller (a side below 3 gives 0).
    juce::Rectangle<int> labelArea();
    ZvMeterScaleRenderer* getScaleRenderer() { return scaleRenderer.get(); }
    int getRangeIndex() const { return rangeIndex; }

private:
    std::unique_ptr<ZvMeterScaleRenderer> scaleRenderer;
    int rangeIndex = 0;
};
