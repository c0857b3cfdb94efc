#pragma once

// A row of pill buttons of which one is selected; the value is the selected index (-1 none). The buttons
// overlap by one pixel and square their inner corners, so the row reads as one segmented bar.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"
#include "widgets/buttons/ZvPillToggleButton.h"

#include <memory>
#include <vector>

class ZvRadioSelector : public ZvWidget
{
public:
    // More buttons than this are never made.
    static constexpr int kMaxButtons = 64;

    ZvRadioSelector();
    ~ZvRadioSelector() override;

    // Message thread: slot 0 makes (int) value + 1 buttons (0 .. kMaxButtons; a non-finite value changes nothing).
    void SetMaxValue(double value, unsigned int slot = 0) override;
    // Message thread: names of buttons made afterwards.
    void SetMenuItems(const juce::StringArray& labels) override;
    // Message thread: tooltips of every button.
    void SetLabels(const juce::StringArray& tooltips) override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    double GetParameterValue(unsigned int slot) override;
    double GetCurrentValue(unsigned int slot = 0) override { return GetParameterValue(slot); }
    void SetMargin(int pixels);
    void SetFlatStyle(bool on);
    // A click on the selected button selects the next one, unless it holds the keep chord.
    void SetAdvanceOnReselect(bool on) { advanceOnReselect = on; }
    // The keep chord, which an owner may also give a meaning of its own: Alt, and on Linux also Ctrl+Shift,
    // since window managers take Alt with a button for moving windows and leave Ctrl+Shift to applications.
    static bool isKeepChord(const juce::ModifierKeys& mods);
    void SetOnColor(juce::Colour colour);
    void SetButtonOffColor(int index, juce::Colour colour);

    int GetNumButtons() const { return static_cast<int>(buttons.size()); }
    ZvPillToggleButton* GetButton(int index) const;
    int GetSelected() const { return selected; }

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    class Segment;
    bool segmentPressed(ZvTrackedMultistateButtonWidget* button);
    int indexOf(const ZvTrackedMultistateButtonWidget* button) const;

    std::vector<std::unique_ptr<ZvPillToggleButton>> buttons;
    int margin = 4;
    bool flat = false;
    bool advanceOnReselect = false;
    int selected = -1;
    juce::StringArray labels;
    juce::StringArray tooltips;
    juce::Colour onColour{255, 255, 255};
    juce::Colour offColour{211, 211, 211};
};
