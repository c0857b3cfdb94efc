/*
 * Draws the marker's outlined triangle and stem in proportions of the requested size, so no
 * finished bitmap has to be rescaled.
 */
#include "displays/meters/ZvMeterMarker.h"

juce::Image zvMeterMarkerImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    const float w = float(width), h = float(height);
    // A downward triangle over a thin stem through the bar, in the design's 86 x 160 frame.
    juce::Path head;
    head.addTriangle(w * 0.1f, h * 0.02f, w * 0.9f, h * 0.02f, w * 0.5f, h * 0.15f);
    g.setColour(juce::Colour(0xFFE8E8E8));
    g.fillPath(head);
    g.setColour(juce::Colour(0xFF303030));
    // The outline scales with the width but has a floor: 2 pixels at width 86, and 1 pixel at
    // width 43 and below.
    g.strokePath(head, juce::PathStrokeType(std::max(1.0f, w / 43.0f)));
    g.setColour(juce::Colour(0xC0FFFFFF));
    g.fillRect(juce::Rectangle<float>(w * 0.5f - std::max(0.5f, w / 86.0f), h * 0.15f, std::max(1.0f, w / 43.0f),
                                      h * 0.83f));
    return image;
}
