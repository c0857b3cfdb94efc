#pragma once

// A button that steps through a number of states on each press (backwards with Shift or Alt), tracks the
// press inside and outside its bounds and commits the state on release inside one edit gesture.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"

#include <functional>

class ZvTrackedMultistateButtonWidget : public ZvWidget
{
public:
    ZvTrackedMultistateButtonWidget();

    void SetStateCount(int count);
    int GetStateCount() const { return stateCount; }
    int GetState() const { return state; }
    bool IsPressed() const { return pressed; }
    bool IsPressedInside() const { return pressedInside; }
    void SetStateless(bool on) { stateless = on; }
    bool IsStateless() const { return stateless; }
    void SetRevertOnRelease(bool on) { revertOnRelease = on; }
    // Message thread: answers whether a press counts.
    void SetPressHandler(std::function<bool(ZvTrackedMultistateButtonWidget*)> h) { pressHandler = std::move(h); }
    void SetMouseDownHandler(std::function<void(ZvTrackedMultistateButtonWidget*)> h) { mouseDownHandler = std::move(h); }
    void SetStateChangedHandler(std::function<void(ZvTrackedMultistateButtonWidget*, bool)> h)
    {
        stateChangedHandler = std::move(h);
    }
    // The state for a value: (int) value wrapped into 0..count-1; NaN counts as 0.
    static int StateForValue(double value, int count);

    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    double GetCurrentValue(unsigned int slot = 0) override { return slot == 0 ? state : 0.0; }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void SetWidgetEnabled(bool enabled) override;

protected:
    virtual void Pressed() {}
    // `notify` false ends the press without the state-changed handler.
    void finishPress(bool commit, bool notify = true);
    // Message thread: runs the state-changed handler when one is set.
    void notifyStateChanged(bool committed)
    {
        if (stateChangedHandler)
            stateChangedHandler(this, committed);
    }

    int stateCount = 3;
    int state = 0;
    bool pressed = false;
    bool pressedInside = false;

private:
    bool stateless = false;
    bool revertOnRelease = false;
    int stateAtPress = 0;
    bool touchOpen = false;
    bool accepted = true;
    std::function<bool(ZvTrackedMultistateButtonWidget*)> pressHandler;
    std::function<void(ZvTrackedMultistateButtonWidget*)> mouseDownHandler;
    std::function<void(ZvTrackedMultistateButtonWidget*, bool)> stateChangedHandler;
};
