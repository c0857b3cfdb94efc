#pragma once

// The level meter: at each editor meter tick it copies the plug-in's meter record into its levels, asks its
// renderer whether anything visible changed and repaints only the bar area then; the frame and what lies beneath
// it come from the paint cache, so nothing under the meter paints at a tick. A sunken frame, a click that
// clears the holds and the over zone, a range menu on a right click (slot 1 bound) and a draggable reference-level
// marker (slot 0 bound). Slot 0: reference level in dB (-60 .. 0); slot 1: display range index 0..4.
// A gesture still open when the meter goes (wheel timer, lost mouse-up) is ended in the destructor.
//
// Thread: message thread only.

#include "displays/ZvDisplayClock.h"
#include "displays/meters/ZvMeterLevels.h"
#include "displays/meters/ZvMeterRenderer.h"

#include "widgets/base/ZvWidget.h"

#include <memory>

struct VekMeterRecord;

class ZvMeterWidget : public ZvWidget, private juce::Timer
{
public:
    static constexpr int kWheelGestureMs = 300;

    // levels: a record to draw (not owned), or null for one of its own.
    explicit ZvMeterWidget(ZvMeterLevels* levels = nullptr, bool overZoneDisabled = false);
    ~ZvMeterWidget() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void moved() override;
    void resized() override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void SetDataSource(unsigned int index, const void* record) override;
    void ParameterChanged() override;
    void SetWidgetBounds(int x, int y, int w, int h) override;
    void SetBufferedToImage(bool) override {}

    // Orange bar hanging from the top, no overs, no markers; turning it off keeps the orange.
    void SetReductionStyle(bool on);
    // Returns !hidden.
    bool SetAverageMarkerHidden(bool hidden);
    // The clock of the holds (for tests).
    void SetClock(ZvDisplayClock clock);

    ZvMeterRenderer* getRenderer() { return renderer.get(); }
    ZvMeterLevels& getLevels() { return *levels; }
    double getReferenceDb() const { return referenceDb; }
    int getRangeIndex() const { return rangeIndex; }
    bool hasReferenceMarker() const { return hasMarker; }
    juce::Rectangle<int> getMarkerBounds() const { return markerBounds; }
    int getTopInset() const { return topInset; }
    int getBottomInset() const { return bottomInset; }
    int getLeftInset() const { return leftInset; }

private:
    void timerCallback() override;
    ZvMeterRenderer& ensureRenderer();
    juce::Rectangle<int> rendererBounds() const;
    void applyRange();
    void placeMarker();
    void drawFrame(juce::Graphics& g) const;
    bool usesPaintCache(juce::Graphics& g);
    void dropPaintCache();
    void showRangeMenu();
    void endOpenTouches();

    juce::Image markerImage;
    std::unique_ptr<ZvMeterRenderer> renderer;
    std::unique_ptr<ZvMeterLevels> ownLevels;
    ZvMeterLevels* levels;
    const VekMeterRecord* source = nullptr;
    bool reductionStyle = false;
    bool overZoneDisabled;
    bool hasMarker = false;
    bool dragging = false;
    int topInset = 0, bottomInset = 0, leftInset = 0;
    float markerHalfWidth = 0.0f;
    juce::Rectangle<int> markerBounds;
    juce::Rectangle<int> storedBounds{ -1, -1, -1, -1 };
    double referenceLevel = 1.0, referenceDb = 0.0;
    double zones[3] = { -60.0, -36.0, -0.2 };
    int rangeIndex = 0;
    bool drawFrameOn = true;
    ZvDisplayClock clock = zvDefaultDisplayClock();
    juce::WeakReference<ZvMeterWidget>::Master masterReference;
    friend class juce::WeakReference<ZvMeterWidget>;
};
