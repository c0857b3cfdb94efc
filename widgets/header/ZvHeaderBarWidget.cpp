/*
 * Paints a header field and offers its face and label drawing as static helpers, which the header
 * buttons use too. paint keeps the label width that drawLabel returns, so GetTextWidth is 0 until
 * the first paint.
 */
#include "widgets/header/ZvHeaderBarWidget.h"

#include "widgets/style/ZvStyleDrawing.h"
#include "widgets/style/ZvUIStyle.h"

void ZvHeaderBarWidget::drawFace(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour base, bool pressed)
{
    drawButtonFace(g, area, base, pressed, false, brightnessScaled(base, 0.85f));
}

float ZvHeaderBarWidget::drawLabel(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                                   juce::Colour colour, bool italic)
{
    const juce::Font font(static_cast<float>(area.getHeight()) / 20.0f * 15.0f);
    g.setColour(colour);
    g.setFont(font);
    // Confines the slant to this label; the colour and font set before it stay set for the caller.
    juce::Graphics::ScopedSaveState saved(g);
    // Slanted by hand: the toolkit does not find the oblique face of the system's sans by its style name.
    if (italic)
        g.addTransform(juce::AffineTransform::shear(-0.2f, 0.0f).translated(0.2f * area.toFloat().getCentreY(), 0.0f));
    // The shift cancels the shear at the area's middle: at height 20 from y 0, the top moves 2
    // right and the bottom 2 left.
    g.drawText(text, area, juce::Justification::centred, false);
    return font.getStringWidthFloat(text);
}

void ZvHeaderBarWidget::paint(juce::Graphics& g)
{
    drawFace(g, getLocalBounds(), juce::Colour::greyLevel(192.0f / 255.0f), false);
    textWidth = drawLabel(g, getLocalBounds(), getName(), juce::Colours::black);
}
