/*
 * Paints the selected item as plain text, with an optional pill behind it and an up/down arrow
 * beside it, and works out widths that fit the item texts. Hover events and setters only change
 * flags and ask for a repaint; paint reads those flags to pick colour, text area and arrow place.
 * Painting and measuring both fetch their text through getItemText, so the title is counted in
 * each. Opening the menu and choosing from it is left to the base class.
 */
#include "widgets/menus/ZvFlatPopupMenuWidget.h"

#include "widgets/style/ZvDrawingRoutines.h"

#include <cmath>

ZvFlatPopupMenuWidget::ZvFlatPopupMenuWidget(const juce::String& title)
{
    setName(title);
    // With this off, the inherited mouseDown goes straight to showMenu and the inherited mouseDrag
    // returns at once.
    pressAndHold = false;
    // The cached image is redrawn only after a repaint, so a setter that changes the look has to
    // call repaint.
    setBufferedToImage(true);
}

void ZvFlatPopupMenuWidget::SetFlatStyleFlag(bool alwaysShow)
{
    alwaysShowArrow = alwaysShow;
    repaint();
}

void ZvFlatPopupMenuWidget::SetPillBackground(bool on)
{
    if (on == pillBackground)
        return;
    pillBackground = on;
    repaint();
}

void ZvFlatPopupMenuWidget::SetPillColours(juce::Colour selected, juce::Colour first)
{
    pillColours[0] = selected;
    pillColours[1] = first;
    repaint();
}

juce::String ZvFlatPopupMenuWidget::getItemText(int index) const
{
    // Nothing is put between title and label, so the title must bring its own space: "Mode: " with
    // an index out of range gives "Mode: UNKNOWN".
    return getName() + ZvPopupMenuWidget::getItemText(index);
}

void ZvFlatPopupMenuWidget::mouseEnter(const juce::MouseEvent& e)
{
    ZvPopupMenuWidget::mouseEnter(e);
    mouseOver = true;
    repaint();
}

void ZvFlatPopupMenuWidget::mouseExit(const juce::MouseEvent& e)
{
    ZvPopupMenuWidget::mouseExit(e);
    mouseOver = false;
    repaint();
}

bool ZvFlatPopupMenuWidget::arrowShown() const
{
    // Hovering shows the arrow only from two items on, because the base opens no menu for fewer.
    // The always flag lifts that condition, but not the need to be enabled.
    return isEnabled() && ((mouseOver && GetNumItems() > 1) || alwaysShowArrow);
}

void ZvFlatPopupMenuWidget::drawPill(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    auto top = (state == 0 || !enabled) ? pillColours[1] : pillColours[0];
    // A fifth of white over the top colour: a channel of 211 rises to about 220.
    auto bottom = top.overlaidWith(juce::Colours::white.withAlpha(0.2f));
    if (!enabled)
    {
        top = top.withAlpha(0.45f);
        bottom = bottom.withAlpha(0.45f);
    }
    g.setOpacity(enabled ? 1.0f : 0.45f);
    drawPillButton(g, 0, GetDrawingBounds(0).toFloat(), top, bottom, juce::Colours::transparentBlack, {}, 1, false,
                   false);
    g.setOpacity(1.0f);
}

void ZvFlatPopupMenuWidget::paint(juce::Graphics& g)
{
    const auto text = getItemText(state);
    if (pillBackground)
        drawPill(g);
    juce::Colour colour;
    if (GetUseTextColor())
        colour = GetTextColor();
    else if ((mouseOver && GetNumItems() > 1) || alwaysShowArrow)
        colour = ZvColorSource::GetTextColor();
    else
        colour = GetTextColor85();
    const auto drawing = GetDrawingBounds(0);
    const juce::Font font = GetFont() != nullptr ? *GetFont() : juce::Font(0.7f * static_cast<float>(drawing.getHeight()));
    const auto justification = GetJustification();
    const bool arrow = arrowShown();
    // The arrow box is a square of 1.1 font heights: a font of height 20 gives 22, so
    // right-aligned text gives up 22 pixels and centred text 11.
    const float d = 1.1f * font.getHeight();
    const int di = static_cast<int>(d);
    auto area = drawing;
    if (pillBackground)
        area.removeFromLeft(std::min(area.getWidth(), 8));
    if (arrow && justification.testFlags(juce::Justification::right))
        area.removeFromRight(std::min(area.getWidth(), di));
    // Centred text makes room only for a permanent arrow, so it does not jump when the mouse
    // enters or leaves.
    if (alwaysShowArrow && justification.testFlags(juce::Justification::horizontallyCentred))
        area.removeFromRight(std::min(area.getWidth(), di / 2));
    g.setColour(colour);
    g.setFont(font);
    g.drawFittedText(text, area, justification, 1, 1.0f);
    const float f = font.getStringWidthFloat(text);
    if (!arrow)
        return;
    float left = static_cast<float>(area.getX()) + f;
    if (justification.testFlags(juce::Justification::horizontallyCentred))
    {
        // Half the text width past the middle is the text's right end: width 100 at x 0 with a
        // text of 40 gives 20 + 50 - 2 = 68. A permanent arrow took d / 2 off the area, which
        // moved the text's centre left by d / 4, and the arrow follows it.
        left = f / 2.0f + static_cast<float>(drawing.getWidth()) / 2.0f + static_cast<float>(drawing.getX()) - 2.0f;
        if (alwaysShowArrow)
            left -= d / 4.0f;
    }
    else if (justification.testFlags(juce::Justification::right))
        left = static_cast<float>(drawing.getRight()) - d;
    const float top = static_cast<float>(drawing.getCentreY()) - d / 2.0f;
    drawUpDownArrows(g, {left, top, d, d});
}

float ZvFlatPopupMenuWidget::computeIdealWidth(float height)
{
    if (height <= 0.0f)
        height = GetFont() != nullptr ? GetFont()->getHeight() : 0.7f * static_cast<float>(GetDrawingBounds(0).getHeight());
    const juce::Font font = GetFont() != nullptr ? GetFont()->withHeight(height) : juce::Font(height);
    float widest = 0.0f;
    for (int i = 0; i < GetNumItems(); ++i)
        widest = std::max(widest, font.getStringWidthFloat(getItemText(i)));
    // The arrow's room is added without regard to hover, so the width holds when the arrow
    // appears. A text of 60 at font height 20 with a pill gives 60 + 22 + 16 = 98.
    if (isEnabled())
        widest += 1.1f * font.getHeight();
    if (pillBackground)
        widest += 16.0f;
    return widest;
}

void ZvFlatPopupMenuWidget::SizeToContent(int height)
{
    if (items.empty())
        return;
    // Just one text is measured: the label with the most UTF-8 bytes, the earliest on a tie. The
    // title is the same for all items and cannot change the pick.
    size_t longest = 0;
    for (size_t i = 1; i < items.size(); ++i)
        if (items[i].label.getNumBytesAsUTF8() > items[longest].label.getNumBytesAsUTF8())
            longest = i;
    const juce::Font font = GetFont() != nullptr ? *GetFont() : juce::Font(static_cast<float>(height));
    const float width = font.getStringWidthFloat(getItemText(static_cast<int>(longest))) + 3.0f * height / 4.0f;
    setSize(static_cast<int>(std::ceil(width)), height);
}
