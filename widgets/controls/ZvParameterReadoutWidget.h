#pragma once

// The companion value readout: the value as text in a black rounded box (glossy when the process-wide flag
// was set at construction), typed entry on click, the wheel.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"
#include "widgets/controls/ZvParameterTextTransformer.h"

class ZvParameterReadoutWidget : public ZvWidget, public juce::Timer
{
public:
    ZvParameterReadoutWidget();

    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    double GetCurrentValue(unsigned int slot = 0) override { return slot == 0 ? value : 0.0; }
    double GetDisplayedValue(unsigned int slot) override { return slot == 0 ? value : 0.0; }
    juce::String GetValueText(unsigned int slot) override;
    // Message thread: a value as every readout shows it: rounded to `step` after `scale`, two decimals (none
    // for a whole step, one from 100 on), "-Inf" for exactly -160.
    static juce::String displayText(double value, double scale, double step, ZvParameterTextTransformer& transformer);
    // Typed text: "-inf"/"-∞" gives the minimum, "inf" the maximum; NaN and other non-finite results change nothing.
    void SetValueFromText(const juce::String& text) override;
    int GetNumTextFields() override { return 1; }
    void SetMinValue(double v, unsigned int slot = 0) override;
    void SetMaxValue(double v, unsigned int slot = 0) override;
    void SetDisplayStep(double s) override { step = s; }
    void SetDisplayScale(double s) override { scale = s; }
    void SetIncrement(double i) override { increment = i; }
    double GetIncrement() const { return increment; }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void timerCallback() override;
    void paint(juce::Graphics& g) override;

    // Message thread: the glossy default that readouts copy at construction; returns the previous value.
    static bool setReadoutGlobalFlag(bool on);

private:
    void adjustIncrement();

    double value = 0.0;
    double step = static_cast<double>(0.01f);
    double scale = 1.0;
    double increment = 1e6;
    bool glossy = false;
    bool wheelGestureOpen = false;
    ZvParameterTextTransformer transformer;
    juce::Image slices[3];
};

inline bool setReadoutGlobalFlag(bool on) { return ZvParameterReadoutWidget::setReadoutGlobalFlag(on); }
