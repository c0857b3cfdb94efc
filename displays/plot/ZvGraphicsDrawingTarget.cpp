/*
 * Draws plot primitives, given in double pixel coordinates, through a juce::Graphics. The stored
 * colour is applied again at each drawing call, since other code may have changed the context's
 * colour in between. drawLine has two modes: between beginPath and strokePath it only collects
 * segments, otherwise it paints at once. clipTo and restoreClip must come in pairs, counted by
 * savedClips.
 */
#include "displays/plot/ZvGraphicsDrawingTarget.h"

#include <cmath>

namespace
{
// The negated test sends NaN as well as zero and negatives to 0, so the cast sees only values it
// can hold. Truncation gives 127 for 0.5, and 1.0 or more gives 255.
juce::uint8 toByte(double v)
{
    const double scaled = v * 255.0;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? juce::uint8(255) : juce::uint8(scaled);
}

// Moves a coordinate to its pixel's centre, so a line one unit wide fills one pixel row instead of
// blurring over two: 10.7 becomes 10.5.
double snapped(double v) { return std::trunc(v) + 0.5; }
}

juce::Colour ZvGraphicsDrawingTarget::juceColour() const
{
    return juce::Colour(toByte(colour.r), toByte(colour.g), toByte(colour.b), toByte(colour.a));
}

void ZvGraphicsDrawingTarget::applyColour() { graphics->setColour(juceColour()); }

void ZvGraphicsDrawingTarget::setColor(const ZvRgba& rgba)
{
    colour = rgba;
    applyColour();
}

void ZvGraphicsDrawingTarget::drawText(const std::string& text, double x, double y, int hAlign, int vAlign)
{
    applyColour();
    const juce::Font& font = graphics->getCurrentFont();
    const juce::String s(text);
    const int width = font.getStringWidth(s);
    const double ascent = font.getAscent();
    // x is the left edge, centre or right edge of the text for hAlign 0, 1 or 2. The width is an
    // int, so centring a width of 25 shifts by 12.
    const double X = hAlign == 0 ? x : hAlign == 1 ? x - width / 2 : hAlign == 2 ? x - width : 0.0;
    // drawSingleLineText expects the baseline, so y as the top edge needs the ascent added, and y
    // as the bottom edge is raised by the part of the height below the baseline.
    const double Y = vAlign == 0   ? y + ascent
                     : vAlign == 1 ? y + ascent * 0.5 - 1.0
                     : vAlign == 2 ? y - font.getHeight() + ascent
                                   : 0.0;
    // Converting NaN or infinity to int is undefined, so this test must precede the casts below.
    if (!std::isfinite(X) || !std::isfinite(Y))
        return;
    graphics->drawSingleLineText(s, int(X), int(Y), juce::Justification::left);
}

void ZvGraphicsDrawingTarget::drawRotatedText(const std::string& text, double x, double y, int vMode, int hMode)
{
    applyColour();
    const juce::Font& font = graphics->getCurrentFont();
    const juce::String s(text);
    const double width = font.getStringWidth(s);
    const double height = font.getHeight();
    const double ascent = font.getAscent();
    // The text is turned to read upwards, so H places its baseline as a vertical line and V is
    // where the first character starts. With hMode 0 it starts at y + width and runs up to y.
    const double H = vMode == 0 ? x + ascent : vMode == 1 ? x - height * 0.5 : vMode == 2 ? x - height + ascent : 0.0;
    const double V = hMode == 0 ? y + width : hMode == 1 ? y + width / 2 : hMode == 2 ? y : 0.0;
    if (!std::isfinite(H) || !std::isfinite(V))
        return;
    juce::Graphics::ScopedSaveState state(*graphics);
    graphics->addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi)
                               .translated(float(int(H)), float(int(V))));
    graphics->drawSingleLineText(s, 0, 0, juce::Justification::left);
}

double ZvGraphicsDrawingTarget::getTextWidth(const std::string& text)
{
    return graphics->getCurrentFont().getStringWidthFloat(juce::String(text));
}

void ZvGraphicsDrawingTarget::drawLine(double x1, double y1, double x2, double y2, bool snap)
{
    if (snap)
    {
        x1 = snapped(x1);
        y1 = snapped(y1);
        x2 = snapped(x2);
        y2 = snapped(y2);
    }
    // A NaN row becomes row 0, while a NaN column or an infinite coordinate drops the segment.
    if (std::isnan(y1))
        y1 = 0.0;
    if (std::isnan(y2))
        y2 = 0.0;
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
        return;
    const juce::Point<float> from { float(x1), float(y1) }, to { float(x2), float(y2) };
    if (pathActive)
    {
        // Exact comparison is enough here: a curve passes the same double as the end of one
        // segment and the start of the next, and both round to the same float.
        if (path.isEmpty() || from != pathEnd)
            path.startNewSubPath(from);
        path.lineTo(to);
        pathEnd = to;
        return;
    }
    applyColour();
    graphics->drawLine(from.x, from.y, to.x, to.y, float(lineWidth));
}

void ZvGraphicsDrawingTarget::fillDot(double x, double y, double d)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(d))
        return;
    applyColour();
    graphics->fillEllipse(float(x - d / 2), float(y - d / 2), float(d), float(d));
}

void ZvGraphicsDrawingTarget::drawRect(const ZvPlotRect& r)
{
    applyColour();
    graphics->drawRect(juce::Rectangle<double>(r.left, r.top, r.right - r.left, r.bottom - r.top).toFloat(),
                       float(lineWidth));
}

void ZvGraphicsDrawingTarget::fillRect(const ZvPlotRect& r)
{
    applyColour();
    graphics->fillRect(juce::Rectangle<double>(r.left, r.top, r.right - r.left, r.bottom - r.top).toFloat());
}

void ZvGraphicsDrawingTarget::clipTo(const ZvPlotRect& r)
{
    graphics->saveState();
    ++savedClips;
    // Origin and size are truncated separately: left 10.6 and right 31.4 give an origin of 10 and
    // a width of 20.
    graphics->reduceClipRegion(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
}

void ZvGraphicsDrawingTarget::restoreClip()
{
    if (savedClips == 0)
        return; // an unbalanced restore would pop a state the caller saved
    --savedClips;
    graphics->restoreState();
}

void ZvGraphicsDrawingTarget::beginPath()
{
    path.clear();
    pathActive = true;
}

void ZvGraphicsDrawingTarget::fillPath()
{
    if (!pathActive)
        return;
    // Uses a fixed alpha of 0.3 in place of the colour's own, and leaves the path intact so that
    // strokePath can still outline it.
    graphics->setColour(juceColour().withAlpha(0.3f));
    graphics->fillPath(path);
}

void ZvGraphicsDrawingTarget::strokePath()
{
    if (!pathActive)
        return;
    // The fill goes first so that the outline stays on top of it.
    if (fillBeforeStroke)
        fillPath();
    applyColour();
    graphics->strokePath(path, juce::PathStrokeType(float(lineWidth), juce::PathStrokeType::mitered,
                                                    juce::PathStrokeType::butt));
    path.clear();
    pathActive = false;
}
