#pragma once

// The film-strip knob: one frame of a 16 x 17 strip chosen from the value, or a vector knob (an arc band
// around a centre) when no strip is loaded; a label above or below; an optional level ring.
//
// Threads: message thread only.

#include "widgets/controls/ZvParameterControlWidget.h"

#include <utility>

struct ZvKnobStyleRecord
{
    std::int32_t style = 7;
    std::int32_t ringMode = 3;
    std::int32_t red = 0, green = 0, blue = 0, alpha = 0;
    float thickness = 0.1f;
    float gap = 0.01f;
    std::int32_t labelPosition = 1;
    std::int32_t curveMode = 0;
    std::uint8_t flags = 0; // bit n: field n applies (0 style, 1 ring mode, 2 colour, 3 thickness, 4 gap, 5 label, 6 curve)
};

class ZvKnobStripWidget : public ZvParameterControlWidget
{
public:
    explicit ZvKnobStripWidget(const ZvKnobStyleRecord* record = nullptr);

    // Message thread: clamps to -1..10 and loads that strip (-1: none).
    void SetKnobStyle(int style);
    // The resource picture (film strip) of a knob style; nullptr for a style drawn without one.
    static const char* StripImageName(int style);
    int GetKnobStyle() const { return knobStyle; }
    void SetRingMode(int mode) { ringMode = mode; repaint(); }
    void SetRingColour(juce::Colour c) { ringColour = c; repaint(); }
    void SetRingThickness(float t) { ringThickness = t; repaint(); }
    void SetRingGap(float g) { ringGap = g; repaint(); }
    void SetLabelPosition(int p) { labelPosition = p; repaint(); }
    void SetShowFilmStrip(bool on) { showFilmStrip = on; repaint(); }
    // Message thread: the ring preferences of the product editors (stored; the strip draws its own ring).
    void SetShowRing(bool on) { showRing = on; repaint(); }
    void SetKnobScale(float factor) { knobScale = factor; repaint(); }
    void SetMeterRingOptions(bool first, bool second) { meterRingOptions = {first, second}; repaint(); }
    bool GetShowRing() const { return showRing; }
    float GetKnobScale() const { return knobScale; }
    std::pair<bool, bool> GetMeterRingOptions() const { return meterRingOptions; }
    int GetFrameCount() const { return frameCount; }
    juce::Point<int> GetCellSize() const { return {cellWidth, cellHeight}; }
    // Message thread: the frame and its cell for a position (frame -1 when no strip).
    int FrameForPosition(float p) const;
    juce::Point<int> CellOfFrame(int frame) const;
    float LabelHeight() const;
    float GetMeterPosition() const { return meterPosition; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    juce::Rectangle<int> GetDrawingBounds(unsigned int slot = 0) override;
    void UpdateMeterDisplay() override;
    // Buffered as the toolkit buffers a component, in a picture that tells the paint when it is drawn whole:
    // then the frame comes from `ZvKnobFrames`.
    void SetBufferedToImage(bool on) override;

private:
    class OwnPicture;
    void paintVectorKnob(juce::Graphics& g, float cx, float cy);

    int knobStyle = -2;
    int ringMode = 3;
    juce::Colour ringColour{0xff00a0ff};
    float ringThickness = 0.1f;
    float ringGap = 0.01f;
    float innerRadius = 20.0f;
    float outerRadius = 30.0f;
    int labelPosition = 1;
    juce::Image strip;
    int frameCount = 0;
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    bool ringMargin = true;
    bool showFilmStrip = true;
    bool showRing = true;
    float knobScale = 0.04f;
    std::pair<bool, bool> meterRingOptions{false, false};
    juce::Point<float> knobCentre;
    float meterPosition = 0.0f;
    bool movedSinceDown = false;
    // While its own picture is drawn whole: that picture's pixel scale (else 0).
    float wholePictureScale = 0.0f;
    // A kept frame was drawn: later paints only look copies up.
    bool usedKeptFrame = false;
};
