/*
 * Lays the menu's items out as one column of equal cells and selects directly, by press, drag or
 * key. A press accepted in mouseDown() sets pressActive, which lets mouseDrag() follow the pointer
 * and mouseUp() report the change and close the touch.
 */
#include "widgets/menus/ZvFlatMenuGridWidget.h"

#include <cmath>

ZvFlatMenuGridWidget::ZvFlatMenuGridWidget() { setWantsKeyboardFocus(true); }

// With 5 items in a height of 120 each cell is 24, so y = 50 gives cell 2. Points above or below
// clamp to the first or last cell, so a drag may leave the widget. Returns -1 when there are no
// items.
int ZvFlatMenuGridWidget::cellAt(float y) const
{
    const int count = GetNumItems();
    if (count == 0)
        return -1;
    const float cellHeight = static_cast<float>(getHeight()) / static_cast<float>(count);
    // Catches a widget without height, where the division below would have no usable result.
    if (!(cellHeight > 0.0f) || !std::isfinite(y))
        return 0;
    return static_cast<int>(std::clamp(std::floor(y / cellHeight), 0.0f, static_cast<float>(count - 1)));
}

void ZvFlatMenuGridWidget::selectCell(const juce::MouseEvent& e)
{
    const int cell = cellAt(e.position.y);
    // Dragging within the selected cell sets no value again.
    if (cell >= 0 && cell != state)
    {
        SetValue(cell, 0, true);
        repaint();
    }
}

void ZvFlatMenuGridWidget::mouseDown(const juce::MouseEvent& e)
{
    pressActive = acceptsMenuClick(e);
    if (!pressActive)
        return;
    // A touch is opened only when none is running, and pressTouch remembers that, so mouseUp()
    // ends just the touch begun here.
    pressTouch = GetWidgetTouchCount() == 0;
    if (pressTouch)
        BeginTouch(0);
    selectCell(e);
    menuShown = false;
}

void ZvFlatMenuGridWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (pressActive)
        selectCell(e);
}

void ZvFlatMenuGridWidget::mouseUp(const juce::MouseEvent&)
{
    if (!pressActive)
        return;
    // Cleared before the notification, so a drag or release arriving while it runs is ignored.
    pressActive = false;
    notifyStateChanged(true);
    if (pressTouch)
    {
        pressTouch = false;
        EndTouch(0);
    }
}

bool ZvFlatMenuGridWidget::keyPressed(const juce::KeyPress& key)
{
    const int count = GetNumItems();
    if (count == 0)
        return false;
    int index;
    if (key.isKeyCode(juce::KeyPress::homeKey))
        index = 0;
    else if (key.isKeyCode(juce::KeyPress::leftKey) || key.isKeyCode(juce::KeyPress::upKey))
        index = state - 1;
    else if (key.isKeyCode(juce::KeyPress::rightKey) || key.isKeyCode(juce::KeyPress::downKey))
        index = state + 1;
    else
        return false;
    // Wraps around: with 5 items, down from 4 gives 0 and up from 0 gives 4.
    if (index < 0)
        index += count;
    else if (index >= count)
        index -= count;
    // Each key press is a complete touch of its own.
    BeginTouch(0);
    SetValue(index, 0, true);
    EndTouch(0);
    return false;
}

void ZvFlatMenuGridWidget::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    const float alpha = enabled ? 1.0f : 0.25f;
    const auto bounds = GetDrawingBounds(0);
    g.setOpacity(0.7f * alpha);
    g.setColour(juce::Colours::black.withAlpha(alpha));
    g.fillRoundedRectangle(bounds.toFloat(), 8.0f);
    g.setOpacity(1.0f);
    const int count = GetNumItems();
    if (count > 0)
    {
        const float cellHeight = static_cast<float>(getHeight()) / static_cast<float>(count);
        const int cw = getWidth();
        // The height is cut to whole pixels, but each top comes from the exact height, so the
        // error does not add up: 3 items in 100 pixels start at 0, 33 and 66.
        const int ch = static_cast<int>(cellHeight);
        for (int i = 0; i < count; ++i)
        {
            const juce::Rectangle<int> cell(1, static_cast<int>(static_cast<float>(i) * cellHeight), cw, ch);
            if (i == state)
            {
                g.setColour(juce::Colour(37, 127, 193));
                // Inset by 2 pixels on each side; the lower limit of zero covers cells smaller
                // than 4 pixels.
                g.fillRoundedRectangle(cell.toFloat().withSizeKeepingCentre(std::max(0.0f, cell.getWidth() - 4.0f),
                                                                            std::max(0.0f, cell.getHeight() - 4.0f)),
                                       6.0f);
            }
            // A disabled widget keeps its background and highlight but shows no item text.
            if (enabled)
            {
                g.setColour(juce::Colours::white);
                g.setFont(cellHeight * 16.0f / 24.0f);
                g.drawFittedText(getItemText(i), cell, juce::Justification::centred, 1, 1.0f);
            }
        }
    }
    drawSelectionFrame(g);
}
