/*
 * Paints a two-state pill, flat or bevelled, with the name or a custom glyph on it, and measures
 * the width of its name. paint asks CurrentLook which stored colour applies and PillArea where the
 * pill goes, then derives the second pill colour and the text colour from that one colour. With a
 * glyph painter set, the name is not drawn and the pill becomes an optional backdrop.
 */
#include "widgets/buttons/ZvPillToggleButton.h"

#include "widgets/controls/ZvParameterControlWidget.h"
#include "widgets/style/ZvDrawingRoutines.h"

namespace
{
// Returns true only when the value differs and was written, so a setter can skip a needless
// repaint.
template <typename T> bool store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

ZvPillToggleButton::ZvPillToggleButton() { SetStateCount(2); }

juce::Colour ZvPillToggleButton::TableColour(int index)
{
    static const juce::Colour table[] = {{255, 255, 255}, {192, 0, 0},   {0, 0, 255},  {0, 255, 0},
                                         {255, 176, 0},   {192, 0, 255}, {0, 255, 255}};
    // An index outside 0 to 6 gives a default colour, which is fully transparent.
    return index >= 0 && index < 7 ? table[index] : juce::Colour();
}

void ZvPillToggleButton::SetColorIndex(int index)
{
    // The comparison is with the last index, not the current colour, so a colour given to
    // SetOnColor stays until a different index is chosen.
    if (index == colorIndex || index < 0 || index > 6)
        return;
    colorIndex = index;
    onColour = TableColour(index);
    if (state != 0)
        repaint();
}

void ZvPillToggleButton::SetOnColor(juce::Colour colour)
{
    if (store(onColour, colour) && state != 0)
        repaint();
}

void ZvPillToggleButton::SetOffColor(juce::Colour colour)
{
    if (store(offColour, colour) && state == 0)
        repaint();
}

void ZvPillToggleButton::SetInset(int pixels)
{
    if (store(inset, pixels))
        repaint();
}

void ZvPillToggleButton::SetShapeFlags(int flags)
{
    if (store(shapeFlags, flags))
        repaint();
}

void ZvPillToggleButton::SetShowLabel(bool on)
{
    if (store(showLabel, on))
        repaint();
}

void ZvPillToggleButton::SetGlyphBackground(bool on)
{
    if (store(glyphBackground, on))
        repaint();
}

void ZvPillToggleButton::SetFlatStyle(bool on)
{
    if (store(flat, on))
        repaint();
}

void ZvPillToggleButton::SetGlyphPainter(GlyphPainter painter)
{
    glyphPainter = std::move(painter);
    repaint();
}

int ZvPillToggleButton::CurrentLook()
{
    // The on state is tested before the held one, so an enabled stateless button that is on keeps
    // look 2 while pressed.
    if (state != 0)
        return isEnabled() ? 2 : 0;
    return IsStateless() && pressed && pressedInside ? 1 : 0;
}

juce::Rectangle<int> ZvPillToggleButton::PillArea()
{
    const auto area = GetDrawingBounds(0);
    // The inset comes off each side: 60 x 20 bounds with inset 4 give a 52 x 12 pill. A size below
    // one pixel becomes zero, never negative.
    const int w = area.getWidth() - 2 * inset, h = area.getHeight() - 2 * inset;
    return {area.getX() + inset, area.getY() + inset, w < 1 ? 0 : w, h < 1 ? 0 : h};
}

int ZvPillToggleButton::computeIdealWidth(int height)
{
    // The font is three quarters of the height, so 20 pixels measure the name at 15. The result is
    // the text width alone, without padding.
    const float h = static_cast<float>(height == 0 ? getHeight() : height) * 0.75f;
    return juce::Font(h).getStringWidth(getName());
}

void ZvPillToggleButton::paint(juce::Graphics& g)
{
    const float o = isEnabled() ? 1.0f : 0.45f;
    const int look = CurrentLook();
    const auto pill = PillArea().toFloat();
    const auto bottom = look == 2 ? onColour : offColour;
    // The top colour is the bottom one under a white veil, 20 percent for flat and 40 percent plus
    // brightening for bevelled, so it follows the state's colour without being stored.
    const auto top = flat ? bottom.overlaidWith(juce::Colours::white.withAlpha(0.2f))
                          : bottom.overlaidWith(juce::Colours::white.withAlpha(0.4f)).brighter(0.2f);
    // The text contrasts with the pill, not with the base colour behind it, so it adapts when the
    // state changes the colour.
    auto text = bottom.contrasting(1.0f);
    if (!isEnabled())
        text = text.withAlpha(0.45f);
    const auto drawPill = [&](const juce::String& label) {
        if (flat)
            drawPillButton(g, shapeFlags, pill, top, bottom, text, label, 1, true, false);
        else
            drawBevelledPillButton(g, shapeFlags, pill, top, bottom, text, label, 1, true, false);
    };
    if (!glyphPainter)
        drawPill(getName());
    else
    {
        const auto bounds = GetDrawingBounds(0);
        // Without a backdrop the glyph keeps the full drawing bounds.
        auto glyph = bounds;
        if (glyphBackground)
        {
            // The pill goes first, with an empty label, so that the glyph lands on top of it.
            drawPill({});
            // Setting the ink after the pill keeps the glyph independent of any colour the pill
            // routines leave behind.
            g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(static_cast<int>(o * 208.0f))));
            const int dx = getWidth() / 5, dy = getHeight() / 5;
            glyph = {bounds.getX() + dx, bounds.getY() + dy, std::max(0, bounds.getWidth() - 2 * dx),
                     std::max(0, bounds.getHeight() - 2 * dy)};
        }
        else
            g.setColour(GetBaseColor().contrasting(1.0f).withAlpha(o));
        glyphPainter(g, glyph, static_cast<unsigned int>(state));
    }
    if (GetParameterStateFlag(0))
    {
        g.setColour(ZvParameterControlWidget::stateColour(GetParameterStateValue(0)).withAlpha(0.25f));
        g.drawRect(getLocalBounds(), 2);
    }
}
