/*
 * Draws the pane buttons as nested rectangles that share the top left corner of one square: a fill
 * whose size follows the state, then the outlines of the possible sizes. paneColours derives all
 * shades from one colour that contrasts with the base, and paneSquare keeps the picture square in
 * oblong bounds. The state itself is kept by the base classes.
 */
#include "widgets/buttons/ZvPaneButtons.h"

namespace
{
struct PaneColours
{
    juce::Colour background, fill, lines;
};

PaneColours paneColours(ZvWidget& w)
{
    const auto c = w.GetBaseColor().contrasting(1.0f);
    return {c.withAlpha(0.15f), c.withAlpha(0.45f), c.withAlpha(0.6f)};
}

juce::Rectangle<int> paneSquare(ZvWidget& w)
{
    const auto b = w.GetDrawingBounds(0);
    return b.withSize(std::min(b.getWidth(), b.getHeight()), std::min(b.getWidth(), b.getHeight()));
}

juce::Rectangle<int> fromCorner(juce::Rectangle<int> square, int width, int height)
{
    return {square.getX(), square.getY(), width, height};
}
} // namespace

// The two menu buttons carry item names so that clicks, the wheel and the menu have states to step through.
Zv2PaneButton::Zv2PaneButton() { SetMenuItems(juce::StringArray{"Half", "Whole"}); }

void Zv2PaneButton::paint(juce::Graphics& g)
{
    const auto colours = paneColours(*this);
    const auto sq = paneSquare(*this);
    const int s = sq.getWidth();
    g.setColour(colours.background);
    g.fillRect(sq);
    g.setColour(colours.fill);
    // State 1 fills the square and any other state its left half; an odd s rounds the half down.
    g.fillRect(state == 1 ? sq : fromCorner(sq, s / 2, s));
    g.setColour(colours.lines);
    g.drawRect(fromCorner(sq, s / 2, s), 1);
    g.drawRect(sq, 1);
}

Zv3PaneButton_SML::Zv3PaneButton_SML() { SetMenuItems(juce::StringArray{"Small", "Medium", "Large"}); }

void Zv3PaneButton_SML::paint(juce::Graphics& g)
{
    const auto colours = paneColours(*this);
    const auto sq = paneSquare(*this);
    const int s = sq.getWidth();
    // Multiplying first loses less to rounding: s = 20 gives 13, where 2 * (s / 3) would give 12.
    const int m = 2 * s / 3;
    g.setColour(colours.background);
    g.fillRect(sq);
    g.setColour(colours.fill);
    // With s = 20 the states fill squares of 6, 13 and 20 pixels.
    const int side = state == 0 ? s / 3 : state == 1 ? m : s;
    g.fillRect(fromCorner(sq, side, side));
    // The lines come last so that a large fill cannot hide the smaller outlines.
    g.setColour(colours.lines);
    g.drawRect(fromCorner(sq, m, m), 1);
    g.drawRect(fromCorner(sq, s / 3, s / 3), 1);
    g.drawRect(sq, 1);
}

void Zv3PaneButton::paint(juce::Graphics& g)
{
    const auto colours = paneColours(*this);
    const auto sq = paneSquare(*this);
    const int s = sq.getWidth();
    const int h = s / 2;
    // No background is laid down here, so beyond the fill this method draws only lines.
    g.setColour(colours.fill);
    // With s = 21, state 0 fills 10 x 10, state 1 the upper 21 x 10, and any other state the whole
    // square.
    g.fillRect(state == 0 ? fromCorner(sq, h, h) : state == 1 ? fromCorner(sq, s, h) : sq);
    g.setColour(colours.lines);
    g.drawRect(fromCorner(sq, s, h), 1);
    g.drawRect(fromCorner(sq, h, h), 1);
    g.drawRect(sq, 1);
}
