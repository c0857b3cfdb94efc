#pragma once

// Header-bar buttons: a two-state button on a shaded face, the compare button that puts the stored preset
// into the plug-in while it is on, and the momentary previous / next preset buttons.
//
// Threads: message thread only.

#include "widgets/buttons/IIdealWidthComputer.h"
#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

class ZvPresetPopupMenuWidget;

class ZvHeaderBarButtonWidget : public ZvTrackedMultistateButtonWidget, public IIdealWidthComputer
{
public:
    ZvHeaderBarButtonWidget();
    ~ZvHeaderBarButtonWidget() override;

    void SetLit(bool on);
    bool IsLit() const { return lit; }
    void SetOnColor(juce::Colour c) { onColour = c; repaint(); }
    void SetOffColor(juce::Colour c) { offColour = c; repaint(); }
    int computeIdealWidth(int) override { return 1; }
    void paint(juce::Graphics& g) override;

protected:
    void paintFace(juce::Graphics& g, bool litNow, bool pressedNow);
    void paintLabel(juce::Graphics& g);

    juce::Colour offColour{192, 192, 192};
    juce::Colour onColour{138, 194, 241};
    bool lit = false;
};

class ZvHeaderBarCompareButton : public ZvHeaderBarButtonWidget
{
public:
    ZvHeaderBarCompareButton() = default;
    ~ZvHeaderBarCompareButton() override;

    // Message thread: the preset menu whose current preset is compared (not owned; null unlinks).
    void SetPresetMenu(ZvPresetPopupMenuWidget* menu);
    ZvPresetPopupMenuWidget* GetPresetMenu() const;
    void paint(juce::Graphics& g) override;

protected:
    void Pressed() override;

private:
    juce::Component::SafePointer<juce::Component> presetMenu;
};

class ZvPresetCycleButtonWidget : public ZvHeaderBarButtonWidget
{
public:
    ZvPresetCycleButtonWidget();
    ~ZvPresetCycleButtonWidget() override;

    // 1 next, 0 previous.
    void SetDirection(int d) { direction = d; repaint(); }
    int GetDirection() const { return direction; }
    void SetPresetMenu(ZvPresetPopupMenuWidget* menu);
    void paint(juce::Graphics& g) override;

protected:
    void Pressed() override;

private:
    int direction = 1;
    juce::Component::SafePointer<juce::Component> presetMenu;
};
