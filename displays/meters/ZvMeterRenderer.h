#pragma once

// Draws one meter bar: the RMS segment and a 4-pixel peak cap out of a shaded, segmented bar image (shared
// through the toolkit's image cache by every bar of equal size and settings), the peak-hold and average
// markers, the clip flash and the over zone. Vertical bars grow upward, horizontal ones rightward; in the
// reduction style the bar hangs from the far end.
//
// Holds expire on the display clock (injectable). Thread: message thread only.

#include "displays/ZvDisplayClock.h"
#include "displays/meters/ZvMeterLevels.h"
#include "displays/meters/ZvMeterScaleLaw.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class ZvMeterRenderer
{
public:
    static constexpr float kClipLevel = 0.99993896484375f; // 1 - 2^-14

    ZvMeterRenderer(juce::Rectangle<int> bounds, bool overZoneDisabled, ZvDisplayClock clock = zvDefaultDisplayClock());

    // Stores the rectangle as bounds and bar area and rebuilds the image; an equal rectangle changes nothing.
    void setBounds(juce::Rectangle<int> rect);
    const juce::Rectangle<int>& getBounds() const { return bounds; }
    // The bar's area: draw fills it (bar, holds, over zone) and draws its markers up to a pixel beyond its ends.
    const juce::Rectangle<int>& getBarArea() const { return barArea; }
    bool isVertical() const { return vertical; }

    // Builds (or fetches from the image cache) the bar image for the current area, zones, colours and range.
    void rebuildImage();
    const juce::Image& getBarImage() const { return barImage; }
    // The image-cache key of the current settings.
    juce::int64 imageKey() const;

    // Paints the bar and updates holds, clip flash and over counts; at hold expiry clears the levels' hold
    // inputs and over count.
    void draw(juce::Graphics& g, ZvMeterLevels& levels);
    // Whether something the bar shows differs from what it drew last.
    bool hasChanged(const ZvMeterLevels& levels) const;
    // What a draw with these levels would change of what the last draw showed, within the bar area and the
    // pixels its markers reach beyond it: the rows a vertical bar's ends and markers leave or reach (a few rows
    // when nothing shows a change, as a draw moves the flash and the holds on), else all.
    juce::Rectangle<int> changedArea(const ZvMeterLevels& levels) const;
    void resetHolds();
    void markForRedraw() { forceRedraw = true; }

    // y of a vertical bar (x of a horizontal one) where the bar reaches the value; and back.
    float valueToPosition(float value) const;
    float positionToValue(float coordinate) const;
    double scale(float value) const { return law.scale(value); }
    // Pixels from the near edge along the bar.
    int pos(float value) const;

    void setRange(float max, float min, std::uint8_t ratioLaw);
    const ZvMeterScaleLaw& getRange() const { return law; }
    void setZones(double z1, double z2, double z3);
    // Colours 0 low zone, 1 middle zone, 2 high zone, 3 average marker, 4 peak-hold marker.
    void setColour(int index, juce::Colour colour);
    juce::Colour getColour(int index) const;
    void setReductionStyle(bool on) { reductionStyle = on; }
    bool isReductionStyle() const { return reductionStyle; }
    void setAverageMarkerEnabled(bool on) { averageMarkerEnabled = on; }
    bool isAverageMarkerEnabled() const { return averageMarkerEnabled; }
    void setClock(ZvDisplayClock c) { clock = std::move(c); }

    float getClipFlash() const { return clipFlash; }
    std::int32_t getMaxOverCount() const { return maxOverCount; }
    float getHeldPeak() const { return heldPeak; }
    float getHeldRms() const { return heldRms; }

private:
    // What one draw shows, as far as it tells which rows change.
    struct Shown
    {
        bool valid = false;
        juce::uint8 background = 0;
        bool overZone = false;
        int rmsTop = 0, capTop = 0, heldRow = 0, averageRow = 0;
        bool averageOn = false;
        juce::Rectangle<int> area;
        juce::Image image;
        juce::Colour heldColour, averageColour;
        bool sameLook(const Shown& other) const;
    };
    Shown shownFor(const ZvMeterLevels& levels, float flash, std::int32_t overs, float held) const;

    std::uint32_t nowSixtieths() const;
    void fillWithBar(juce::Graphics& g, juce::Rectangle<int> area) const;
    void drawMarker(juce::Graphics& g, float value, juce::Colour colour) const;

    juce::Rectangle<int> bounds, barArea;
    bool vertical = false;
    bool averageMarkerEnabled = false;
    double zone1 = 0.001, zone2 = 0.015848932, zone3 = 0.79432823;
    juce::Image barImage;
    juce::Colour colours[5] = { juce::Colour(0, 255, 0), juce::Colour(255, 255, 0), juce::Colour(255, 0, 0),
                                juce::Colour(255, 255, 255), juce::Colour(255, 0, 0) };
    float heldPeak = 0.0f, heldRms = 0.0f, drawnHeldPeak = 0.0f, drawnHeldRms = 0.0f;
    double holdTime = 2.0;
    std::uint32_t lastHoldChange = 0;
    double capLength = 4.0;
    float clipFlash = 0.0f, clipDecay = 0.8f;
    std::int32_t maxOverCount = 0;
    bool overZoneDisabled;
    bool reductionStyle = false;
    ZvMeterScaleLaw law;
    ZvMeterLevels lastLevels;
    bool forceRedraw = false;
    Shown drawn;
    ZvDisplayClock clock;
};
