/*
 * Paints the backdrop of a display, either from a picture or from drawn shapes. The lookup returns
 * a null image for any name, and zvDrawDisplayWindow takes a null image as the sign to draw its
 * own window.
 */
#include "displays/ZvDisplayImages.h"

juce::Image zvDisplayResourceImage(const char*)
{
    return {}; // the bundle ships no display pictures: the stand-in is drawn
}

void zvDrawDisplayWindow(juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    if (picture.isValid())
    {
        g.drawImage(picture, area.toFloat(), juce::RectanglePlacement::stretchToFit);
        return;
    }
    const juce::Rectangle<float> r = area.toFloat();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF10161C), r.getX(), r.getY(), juce::Colour(0xFF050709),
                                           r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(juce::Colour(0x18FFFFFF));
    const int rows = 8;
    // Multiplying before dividing spreads the rounding: a height of 100 puts lines at 12, 25, 37
    // and so on.
    for (int i = 1; i < rows; ++i)
        g.drawHorizontalLine(area.getY() + area.getHeight() * i / rows, r.getX() + 4, r.getRight() - 4);
    for (int i = 1; i < 12; ++i)
        g.drawVerticalLine(area.getX() + area.getWidth() * i / 12, r.getY() + 4, r.getBottom() - 4);
    g.setColour(juce::Colour(0xFF000000));
    // Half a pixel inwards keeps the whole stroke inside the area.
    g.drawRoundedRectangle(r.reduced(0.5f), 6.0f, 1.0f);
    g.setColour(juce::Colour(0x30FFFFFF));
    g.drawHorizontalLine(area.getBottom() - 1, r.getX() + 6, r.getRight() - 6);
}
