#pragma once

// The vertical fader: a knob image ("faderknob.png", or a drawn handle) travelling over a cached background
// with the groove, ticks and scale numbers. Presses act only on the handle.
//
// Threads: message thread only.

#include "widgets/controls/ZvParameterControlWidget.h"
#include "widgets/text/ZvGlyphCache.h"

class ZvFaderWidget : public ZvParameterControlWidget
{
public:
    ZvFaderWidget();

    void SetDrawnHandle(bool on);
    void SetTickAlpha(float alpha);
    void SetScaleOnRight(bool on);
    void SetShowTicks(bool on);
    // Message thread: the scale numbers beside the ticks (shown by default).
    void SetShowScale(bool on);
    // Message thread: stored options of the product editors' faders: readout style, track width (0..1 of the
    // groove's default width, 0: the default).
    void SetReadoutStyle(int style);
    void SetTrackWidth(float width);
    int GetReadoutStyle() const { return readoutStyle; }
    float GetTrackWidth() const { return trackWidth; }
    bool GetShowScale() const { return showScale; }
    bool GetShowTicks() const { return showTicks; }

    struct Geometry
    {
        float knobScale = 0; // a
        int margin = 0;      // transparent margin of the knob image at that scale
        int knobWidth = 0;
        int knobHeight = 0;
        int travel = 0;
        juce::Rectangle<int> handle;
    };
    // Message thread: the geometry for the current size and position.
    Geometry GetGeometry();
    // Message thread: the tick values from the maximum down to the minimum.
    std::vector<int> TickValues() const;
    // Message thread: the text of the background cache key (every drawing input is in it).
    juce::String BackgroundKey(float scale);

    // Message thread: the renderer of the scale numbers (set up by the last background render).
    const ZvGlyphCacheEntry& GetLabelRenderer() const { return labelRenderer; }

    bool IsInteractive(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override { repaint(); }

private:
    juce::Image renderBackground(float scale);

    juce::Image knob;
    ZvGlyphCacheEntry labelRenderer;
    bool drawnHandle = false;
    float tickAlpha = 1.0f;
    bool scaleOnRight = false;
    bool showTicks = true;
    bool showScale = true;
    int readoutStyle = 0;
    float trackWidth = 0.0f;
};
