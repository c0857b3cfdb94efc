#pragma once

// The check box and slider of the preferences page: toolkit controls with one handler each.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvCheckbox : public juce::ToggleButton
{
public:
    // Message thread: run on each click (empty for none).
    void setClickHandler(std::function<void(ZvCheckbox*)> handler) { onClickHandler = std::move(handler); }

protected:
    void clicked() override
    {
        if (onClickHandler)
            onClickHandler(this);
    }

private:
    std::function<void(ZvCheckbox*)> onClickHandler;
};

class ZvSlider : public juce::Slider
{
public:
    // Message thread: run on each value change (empty for none).
    void setValueChangedHandler(std::function<void(ZvSlider*)> handler) { onValueChangedHandler = std::move(handler); }

    void valueChanged() override
    {
        if (onValueChangedHandler)
            onValueChangedHandler(this);
    }

private:
    std::function<void(ZvSlider*)> onValueChangedHandler;
};
