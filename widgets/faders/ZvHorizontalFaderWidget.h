#pragma once

// A horizontal level bar moved by drags (right plus up). With the modifier toggles on, Ctrl+Alt clicks toggle
// slot 1 (the bar turns blue) and Ctrl clicks toggle slot 2 (yellow) instead of starting a drag.
//
// Threads: message thread only.

#include "widgets/controls/ZvParameterControlWidget.h"

class ZvHorizontalFaderWidget : public ZvParameterControlWidget
{
public:
    ZvHorizontalFaderWidget();

    void SetModifierToggles(bool on);
    void SetFlatStyle(bool on);
    bool IsStateOneOn() const { return stateOne; }
    bool IsStateTwoOn() const { return stateTwo; }
    // Message thread: the bar colour for the current states and style.
    juce::Colour BarColour();

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    juce::Rectangle<int> GetDrawingBounds(unsigned int slot = 0) override;

private:
    double fineDragFactor = 0.001;
    double dragFactor = 0.004;
    bool stateOne = false;
    bool stateTwo = false;
    bool modifierToggles = true;
    bool flatStyle = false;
};
