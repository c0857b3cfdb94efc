#pragma once

// A control that shows one of a set of full-size images (frames) chosen by its position: switches,
// multi-position selectors, artwork knobs. Slot 0 is the position-driven value, slot 1 an on/off state
// toggled by double click. Without a frame set it draws nothing and takes no clicks.
//
// Threads: message thread only.

#include "widgets/controls/ZvParameterControlWidget.h"

#include <cstdint>
#include <vector>

// Where a control sits in the artwork its frames were drawn for; kept alive by the caller.
struct ZvMultiFrameSet
{
    std::int32_t reserved0 = 0;
    std::int32_t designWidth = 0;
    std::int32_t designHeight = 0;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
    std::int32_t anchorX = 0;
    std::int32_t anchorY = 0;
    std::int32_t scaleReference = 0;
    std::int32_t reserved3 = 0;
    std::int32_t hitWidth = 0;
    std::int32_t hitHeight = 0;
    std::int32_t frameCount = 0; // 2 = a two-position switch
    std::vector<juce::String> imageNames;
};

class ZvMultiFrameControl : public ZvParameterControlWidget
{
public:
    explicit ZvMultiFrameControl(const ZvMultiFrameSet* frameSet = nullptr);

    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    // Message thread: scales the design to the width; a set without a design size uses the plain bounds.
    void SetWidgetBounds(int x, int y, int w, int h) override;
    void NudgePosition(float delta, bool smooth, bool inertial) override;
    void SetDisplayStep(double step) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;

    // Message thread: the frame for the current position; -1 without frames.
    int CurrentFrame() const;
    juce::Rectangle<int> GetHitArea() const { return hitArea; }
    bool IsStateOn() const { return stateOn; }

private:
    int frameCount() const;

    double lastWheelStep = -1.0e12; // long before any clock reading
    const ZvMultiFrameSet* frameSet;
    std::vector<juce::Image> frames;
    std::vector<bool> framesLoaded;
    juce::Rectangle<int> hitArea;
    bool stateOn = true;
    double step = static_cast<double>(0.01f);
};
