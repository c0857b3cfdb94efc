#pragma once

// The compiled-in knob: one of 53 embedded frames, chosen from the position, stretched over the widget.
//
// Threads: message thread only.

#include "widgets/controls/ZvParameterControlWidget.h"

#include <array>

class ZvKnobWidget : public ZvParameterControlWidget
{
public:
    static constexpr int kFrameCount = 53;

    // Message thread: style clamped to 0..1; loads the style's frames from the embedded resources (a frame
    // that is not found stays an empty image).
    explicit ZvKnobWidget(int style = 0);

    int GetStyle() const { return style; }
    // Message thread: the frame drawn for a position: roundf(52 p) clamped to 0..52, NaN gives 0.
    static int FrameForPosition(float position);
    // Message thread: frame n (0-based); empty when it was not found or n is out of range.
    juce::Image GetFrame(int n) const;
    // Message thread: the resource name of frame n (1-based) of a style: "_NN_png" or "_NN_png2".
    static juce::String FrameName(int style, int n);

    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    int style = 0;
    std::array<juce::Image, kFrameCount> frames;
};
