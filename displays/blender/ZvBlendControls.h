#pragma once

// The two controls of the blender pane: a horizontal fader and a percentage readout over one slot of 0 .. 1.
// Both keep their own value and tell their notification targets when the user moves them; a drag is one
// touch (BeginTouch / EndTouch on slot 0).
//
// Thread: message thread only.

#include "widgets/base/ZvWidget.h"

class ZvBlendControl : public ZvWidget
{
public:
    ZvBlendControl();
    // Stores the value (clamped to the slot's range) and repaints; notify sends it on.
    void SetValue(double value, unsigned int slot = 0, bool notify = true) override;
    double GetCurrentValue(unsigned int slot = 0) override { return slot == 0 ? value : 0.0; }
    double GetDisplayedValue(unsigned int slot) override { return slot == 0 ? value * displayScale : 0.0; }
    void SetDisplayScale(double s) override { displayScale = s; }
    void SetDisplayStep(double s) override { displayStep = s; }
    void SetIncrement(double s) override { increment = s; }

protected:
    double value = 0.0;
    double displayScale = 1.0, displayStep = 0.01, increment = 0.1;
};

class ZvBlendFader : public ZvBlendControl
{
public:
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The value at x and the x of a value, across the travel of the thumb.
    double valueAt(float x) const;
    float xOf(double v) const;

private:
    bool dragging = false;
};

class ZvBlendReadout : public ZvBlendControl
{
public:
    void paint(juce::Graphics& g) override;
    // Typed text in display units (percent): divided by the display scale; text that is no number is refused.
    bool SetValueFromTyped(const juce::String& text);
    juce::String GetValueText(unsigned int slot) override;
    // The wheel steps by the increment inside one touch.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};
