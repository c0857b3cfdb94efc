#pragma once

// Draws the tick labels beside a meter bar, at exactly the positions where a bar of the same length and
// range reaches their levels; labels that would crowd the previous one are skipped, and the run ends at the
// first label that would leave the area.
//
// Thread: message thread only.

#include "displays/meters/ZvMeterScaleLaw.h"
#include "displays/meters/ZvMeterTables.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

class ZvMeterScaleRenderer
{
public:
    struct Placement
    {
        juce::String label;
        int x;        // left edge of the text
        int baseline; // y of the text's baseline
    };

    explicit ZvMeterScaleRenderer(juce::Rectangle<int> area);

    void layout(juce::Rectangle<int> area);
    const juce::Rectangle<int>& getBounds() const { return bounds; }
    bool isVertical() const { return vertical; }
    void setTextColour(juce::Colour c) { textColour = c; }
    juce::Colour getTextColour() const { return textColour; }
    void setTickTable(const ZvMeterTickTable* table) { tickTable = table; }
    void setRange(float max, float min, std::uint8_t ratioLaw) { law = { max, min, ratioLaw }; }
    const ZvMeterScaleLaw& getRange() const { return law; }

    // The font the labels are drawn in: height width x 15 / 31 (vertical) or the area's height.
    juce::Font labelFont() const;
    // The labels draw would draw, in order.
    std::vector<Placement> placements() const;
    void draw(juce::Graphics& g) const;

private:
    juce::Rectangle<int> bounds;
    bool vertical = false;
    juce::Colour textColour = juce::Colours::black.withAlpha(juce::uint8(128));
    const ZvMeterTickTable* tickTable = nullptr;
    ZvMeterScaleLaw law;
};
