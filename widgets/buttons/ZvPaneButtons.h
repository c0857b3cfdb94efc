#pragma once

// Small square buttons that picture how much of a pane layout is in use: two states (half, whole), three
// states (small, medium, large; with a menu of their names) and three states (quarter, half, whole).
//
// Threads: message thread only.

#include "widgets/menus/ZvPopupMenuWidget.h"

class Zv2PaneButton : public ZvPopupMenuWidget
{
public:
    Zv2PaneButton();
    void paint(juce::Graphics& g) override;
};

class Zv3PaneButton_SML : public ZvPopupMenuWidget
{
public:
    Zv3PaneButton_SML();
    juce::MouseCursor getMouseCursor() override { return juce::MouseCursor::PointingHandCursor; }
    void paint(juce::Graphics& g) override;
};

class Zv3PaneButton : public ZvTrackedMultistateButtonWidget
{
public:
    Zv3PaneButton() { SetStateCount(3); }
    void paint(juce::Graphics& g) override;
};
