/*
 * Builds small paths and rounded rectangles from the caller's area and paints them straight into
 * its Graphics. The glyphs and arrows use whatever colour is already set there, while bars and
 * buttons set their own and leave it changed. The three bars take their geometry from barBox, so
 * their frames line up. Both pill buttons turn a mask of square corners into the mask of rounded
 * ones that the corner helpers expect, then leave the label to drawPillText, which shrinks or
 * shortens it with abbreviateText.
 */
#include "widgets/style/ZvDrawingRoutines.h"

#include <cmath>

// Fills a triangle that points left. A 30 x 30 area at the origin gives t = 10, d = 6, b = 10 and
// a = 18, so the upright side runs from (21, 6) to (21, 24) and the tip is at (11, 15). With a
// width of 2 * t or less, b is 0 and the triangle has no width.
void drawPreviousGlyph(juce::Graphics& g, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int t = h / 3;
    const int d = static_cast<int>(static_cast<float>(t) / 1.5f);
    const int b = std::max(w - 2 * t, 0);
    const int a = std::max(h - 2 * d, 0);
    const int top = y + d;
    // The sixth of b moves the whole triangle towards its upright side, 1 pixel in the 30 x 30
    // case.
    const int left = x + t + b / 6;
    const int right = left + b;
    juce::Path p;
    p.addTriangle(static_cast<float>(right), static_cast<float>(top + a), static_cast<float>(right),
                  static_cast<float>(top), static_cast<float>(left), static_cast<float>(top + a / 2));
    g.fillPath(p);
}

void drawNextGlyph(juce::Graphics& g, juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int t = h / 3;
    const int d = static_cast<int>(static_cast<float>(t) / 1.5f);
    const int b = std::max(h - 2 * d, 0);
    const int left = x + t;
    const int top = y + d;
    // Unlike the left-pointing glyph there is no sideways shift: 30 x 30 gives an upright side at
    // 10 and a tip at 20. An area too narrow for both margins puts the tip on the upright side.
    const int tip = w - 2 * t > 0 ? left + w - 2 * t : left;
    juce::Path p;
    p.addTriangle(static_cast<float>(left), static_cast<float>(top + b), static_cast<float>(left),
                  static_cast<float>(top), static_cast<float>(tip), static_cast<float>(top + b / 2));
    g.fillPath(p);
}

namespace
{
// Strokes a shaft with a hooked tail and an open head. Its size comes from the height alone; the
// width only centres it. For a height of 20, s is 8: the tail rises from cy + 8 to cy + 4, joins a
// quarter circle of radius 2 that ends on cy, and the shaft runs on to 8 pixels beyond cx.
void drawHookedArrow(juce::Graphics& g, juce::Rectangle<int> area, bool pointsRight)
{
    const float h = static_cast<float>(area.getHeight());
    const float s = 0.4f * h;
    const float cx = static_cast<float>(area.getX()) + static_cast<float>(area.getWidth()) / 2.0f;
    const float cy = static_cast<float>(area.getY()) + h / 2.0f;
    const float dir = pointsRight ? 1.0f : -1.0f;
    juce::Path p;
    p.startNewSubPath(cx - dir * s, cy + s);
    p.lineTo(cx - dir * s, cy + 0.5f * s);
    // Arc angles run clockwise from the top and the box is given by its left edge, so mirroring
    // with dir is not enough: the right arrow goes from the left point to the top, the left arrow
    // from the right point to the top.
    if (pointsRight)
        p.addArc(cx - s, cy, 0.5f * s, 0.5f * s, juce::MathConstants<float>::pi * 1.5f,
                 juce::MathConstants<float>::twoPi);
    else
        p.addArc(cx + 0.5f * s, cy, 0.5f * s, 0.5f * s, juce::MathConstants<float>::halfPi, 0.0f);
    p.lineTo(cx + dir * s, cy);
    p.startNewSubPath(cx + dir * 0.3f * s, cy - 0.7f * s);
    p.lineTo(cx + dir * s, cy);
    p.lineTo(cx + dir * 0.3f * s, cy + 0.7f * s);
    g.strokePath(p, juce::PathStrokeType(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void drawUndoGlyph(juce::Graphics& g, juce::Rectangle<int> area) { drawHookedArrow(g, area, false); }
void drawRedoGlyph(juce::Graphics& g, juce::Rectangle<int> area) { drawHookedArrow(g, area, true); }

void drawUpDownArrows(juce::Graphics& g, juce::Rectangle<float> area)
{
    // Clamped: a box lower than 10 would otherwise turn the arrows upside down.
    const float s = std::max(0.0f, std::min(area.getWidth() / 5.0f, (area.getHeight() - 10.0f) / 2.0f));
    const float cx = area.getX() + area.getWidth() / 2.0f;
    // One pixel up centres the pair on its 2 pixel gap. In a 20 x 30 area at the origin s is 4, so
    // the upper arrow spans 10 to 14 and the lower one 16 to 20, around the middle at 15.
    const float cy = area.getY() + area.getHeight() / 2.0f - 1.0f;
    juce::Path p;
    p.addTriangle(cx - s, cy, cx, cy - s, cx + s, cy);
    p.addTriangle(cx - s, cy + 2.0f, cx, cy + 2.0f + s, cx + s, cy + 2.0f);
    g.fillPath(p);
}

namespace
{
// Shared bar geometry. An area of 102 x 22 at the origin gives W = 100 and H = 20; the outline (1,
// 1, 100, 20) is the centre line of a 2 pixel stroke, which therefore just reaches the area's
// edges. The inner box (1.5, 1.5, 99, 19) is what gets filled, its rim hidden under that stroke.
struct BarBox
{
    float W, H;
    juce::Rectangle<float> inner;
    juce::Rectangle<float> outline;
};

// The clamps keep every size at 0 or more when the area is smaller than the margins.
BarBox barBox(juce::Rectangle<int> area)
{
    const float W = static_cast<float>(std::max(area.getWidth() - 2, 0));
    const float H = static_cast<float>(std::max(area.getHeight() - 2, 0));
    const float x = static_cast<float>(area.getX());
    const float y = static_cast<float>(area.getY());
    return {W, H, {x + 1.5f, y + 1.5f, std::max(W - 1.0f, 0.0f), std::max(H - 1.0f, 0.0f)}, {x + 1.0f, y + 1.0f, W, H}};
}

// Without this a NaN would come out of the std::min calls as the upper limit and show a full bar;
// infinities become 0 as well.
float finiteProportion(float p) { return std::isfinite(p) ? p : 0.0f; }
} // namespace

void drawLevelBar(juce::Graphics& g, juce::Rectangle<int> area, float proportion, juce::Colour fill)
{
    const auto box = barBox(area);
    // Limited to the inner width, W - 1. With W = 100, a proportion of 0.5 fills 50 pixels and 1.0
    // fills 99.
    const float filled = std::max(0.0f, std::min(box.W - 1.0f, box.W * finiteProportion(proportion)));
    // The black part starts 4 pixels before the fill ends, so that black shows behind the fill's
    // rounded right corners. The fill must be painted after it.
    const float restX = std::max(box.inner.getX(), box.inner.getX() + filled - 4.0f);
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle({restX, box.inner.getY(), std::max(0.0f, box.inner.getRight() - restX), box.inner.getHeight()},
                           4.0f);
    g.setColour(fill);
    g.fillRoundedRectangle(box.inner.withWidth(filled), 4.0f);
    juce::ColourGradient gradient(juce::Colours::black.withAlpha(0.4f), 0.0f, box.outline.getY(),
                                  juce::Colours::white.withAlpha(0.4f), 0.0f, box.outline.getBottom(), false);
    gradient.addColour(0.9, juce::Colours::black.withAlpha(0.1f));
    g.setGradientFill(gradient);
    g.drawRoundedRectangle(box.outline, 4.0f, 2.0f);
}

void drawFlatLevelBar(juce::Graphics& g, juce::Rectangle<int> area, float proportion, juce::Colour fill)
{
    const auto box = barBox(area);
    const float corner = box.H / 8.0f;
    // At least two corner radii are filled so that both rounded ends fit: with H = 20 the corner
    // is 2.5 and a proportion of 0 still shows 5 pixels. The width limit is applied after this
    // minimum, so a very narrow bar is not overrun.
    const float filled = std::max(0.0f, std::min(box.W - 1.0f, std::max(box.W * finiteProportion(proportion), 2.0f * corner)));
    const float restX = std::max(box.inner.getX(), box.inner.getX() + filled - 4.0f);
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle({restX, box.inner.getY(), std::max(0.0f, box.inner.getRight() - restX), box.inner.getHeight()},
                           corner);
    g.setColour(fill);
    fillRoundedRectangleCorners(g, box.inner.withWidth(filled), corner, 15);
    // The frame takes the fill colour, which is still set.
    g.drawRoundedRectangle(box.outline, corner, 2.0f);
}

void drawCentredLevelBar(juce::Graphics& g, juce::Rectangle<int> area, float proportion, juce::Colour fill)
{
    const auto box = barBox(area);
    const float corner = box.H / 8.0f;
    // Signed length from the middle. With W = 100 and the centre at 51, a proportion of 0.75 gives
    // 25 and fills 51 to 76, while 0.25 gives -25 and fills 26 to 51.
    const float v = (finiteProportion(proportion) - 0.5f) * box.W;
    const float centre = box.inner.getCentreX();
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(box.inner, corner);
    g.setColour(fill);
    // Within a pixel of the middle the fill would be all but invisible, so a 2 pixel line marks
    // the centre. Otherwise mask 5 rounds the left corners and 10 the right ones, leaving the end
    // at the centre square.
    if (v > -1.0f && v < 1.0f)
        g.fillRect(juce::Rectangle<float>(centre - 1.0f, box.inner.getY(), 2.0f, box.inner.getHeight()));
    else if (v < 0.0f)
        fillRoundedRectangleCorners(g, {centre + v, box.inner.getY(), -v, box.inner.getHeight()}, corner, 5);
    else
        fillRoundedRectangleCorners(g, {centre, box.inner.getY(), v, box.inner.getHeight()}, corner, 10);
    g.drawRoundedRectangle(box.outline, corner, 2.0f);
}

juce::Path roundedRectangleCorners(juce::Rectangle<float> area, float corner, int roundedCorners)
{
    juce::Path p;
    // The mask's bits follow the order of this call's four corner flags.
    p.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                          (roundedCorners & 1) != 0, (roundedCorners & 2) != 0, (roundedCorners & 4) != 0,
                          (roundedCorners & 8) != 0);
    return p;
}

void fillRoundedRectangleCorners(juce::Graphics& g, juce::Rectangle<float> area, float corner, int roundedCorners)
{
    g.fillPath(roundedRectangleCorners(area, corner, roundedCorners));
}

void strokeRoundedRectangleCorners(juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness,
                                   int roundedCorners)
{
    g.strokePath(roundedRectangleCorners(area, corner, roundedCorners), juce::PathStrokeType(thickness));
}

namespace
{
// Fits a label by font size first and by shortening second. requestedLines is a minimum: more line
// breaks in the label raise the count. An area 40 high gives a font height of 30 for one line and
// about 17.6 for two.
void drawPillText(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, const juce::String& label,
                  int requestedLines, bool bold, bool italic)
{
    if (label.isEmpty())
        return;
    juce::StringArray lines;
    lines.addLines(label);
    const int count = std::max(requestedLines, lines.size());
    float height = 0.75f * area.getHeight();
    if (count > 1)
        height /= 0.85f * static_cast<float>(count);
    juce::Font font(height, (bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0));
    const juce::Rectangle<float> textArea(area.getX() + 2.0f, area.getY(), std::max(area.getWidth() - 4.0f, 0.0f),
                                          std::max(area.getHeight(), 0.0f));
    const float available = count > 1 ? textArea.getWidth() - 4.0f : textArea.getWidth();
    if (count > 1)
    {
        float widest = 0.0f;
        for (const auto& line : lines)
            widest = std::max(widest, font.getStringWidthFloat(line));
        // Only multi-line labels shrink: a widest line of 120 in 90 available pixels scales the
        // font by 0.75. The test for a positive width avoids dividing by zero when the available
        // width is negative.
        if (widest > available && widest > 0.0f)
            font.setHeight(font.getHeight() * available / widest);
    }
    bool changed = false;
    for (auto& line : lines)
        if (font.getStringWidthFloat(line) > available)
            changed = abbreviateText(line, available, font, false) || changed;
    const auto text = changed ? lines.joinIntoString("\n") : label;
    g.setColour(colour);
    g.setFont(font);
    g.drawFittedText(text, textArea.toNearestInt(), juce::Justification::centred, count, 1.0f);
}
} // namespace

void drawPillButton(juce::Graphics& g, int squareCorners, juce::Rectangle<float> area, juce::Colour top,
                    juce::Colour bottom, juce::Colour text, const juce::String& label, int lines, bool bold,
                    bool italic)
{
    // Inverts the mask: square left corners (5) become rounded right corners (10).
    const int mask = ~squareCorners & 15;
    juce::ColourGradient gradient(top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false);
    // The bottom colour is reached 3 pixels down, at 0.15 for a height of 20, and holds from
    // there. At a height of 3 or less that stop would lie at or past the gradient's end.
    if (area.getHeight() > 3.0f)
        gradient.addColour(3.0 / area.getHeight(), bottom);
    g.setGradientFill(gradient);
    // Half a pixel of inset puts the 1 pixel outline on whole pixels.
    const juce::Rectangle<float> inner(area.getX() + 0.5f, area.getY() + 0.5f, std::max(area.getWidth() - 1.0f, 0.0f),
                                       std::max(area.getHeight() - 1.0f, 0.0f));
    fillRoundedRectangleCorners(g, inner, 4.0f, mask);
    if (!top.isTransparent())
    {
        g.setColour(juce::Colours::black);
        strokeRoundedRectangleCorners(g, inner, 4.0f, 1.0f, mask);
    }
    drawPillText(g, area, text, label, lines, bold, italic);
}

void drawBevelledPillButton(juce::Graphics& g, int squareCorners, juce::Rectangle<float> area, juce::Colour top,
                            juce::Colour bottom, juce::Colour text, const juce::String& label, int lines,
                            bool bold, bool italic)
{
    const int mask = ~squareCorners & 15;
    g.setGradientFill(juce::ColourGradient(top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    fillRoundedRectangleCorners(g, area, 4.0f, mask);
    // A transparent top colour means no edge at all. Otherwise a soft wide line lies under a
    // darker thin one, and the white line half a pixel further in must come last to stay visible
    // as the bevel.
    if (!top.isTransparent())
    {
        const juce::Rectangle<float> r(area.getX() + 0.5f, area.getY() + 0.5f, std::max(area.getWidth() - 1.0f, 0.0f),
                                       std::max(area.getHeight() - 1.0f, 0.0f));
        g.setColour(juce::Colours::black.withAlpha(0.3f));
        strokeRoundedRectangleCorners(g, r, 4.0f, 2.0f, mask);
        g.setColour(juce::Colours::black.withAlpha(0.75f));
        strokeRoundedRectangleCorners(g, r, 4.0f, 1.0f, mask);
        const juce::Rectangle<float> r2(r.getX() + 0.5f, r.getY() + 0.5f, std::max(r.getWidth() - 1.0f, 0.0f),
                                        std::max(r.getHeight() - 1.0f, 0.0f));
        g.setColour(juce::Colours::white.withAlpha(0.2f));
        strokeRoundedRectangleCorners(g, r2, 4.0f, 1.0f, mask);
    }
    drawPillText(g, area, text, label, lines, bold, italic);
}

// Removes one character per round, from the end backwards: "Release time" becomes "Release tim",
// "Release tm", then "Releasetm". It stops as soon as the text fits or has no space or lower-case
// vowel left.
bool abbreviateText(juce::String& text, float maxWidth, const juce::Font& font, bool addEllipsis)
{
    bool changed = false;
    while (font.getStringWidthFloat(text) > maxWidth)
    {
        const int index = text.lastIndexOfAnyOf(" aeiou");
        if (index < 0)
            break;
        text = text.substring(0, index) + text.substring(index + 1);
        changed = true;
    }
    if (font.getStringWidthFloat(text) > maxWidth)
    {
        const auto ellipsis = addEllipsis ? juce::String::fromUTF8("\xe2\x80\xa6") : juce::String();
        // The ellipsis width is reserved before trimming. If even the ellipsis does not fit, the
        // text is emptied and the ellipsis still added.
        const float room = maxWidth - font.getStringWidthFloat(ellipsis);
        while (text.isNotEmpty() && font.getStringWidthFloat(text) > room)
            text = text.dropLastCharacters(1);
        text += ellipsis;
        return true;
    }
    return changed;
}
