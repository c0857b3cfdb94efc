/*
 * Shows a position as a horizontal bar and changes it by dragging, with two on/off states kept in
 * extra parameter slots. Ctrl clicks go through SetParameterValue, which updates the local flag
 * before the base class gets the value, so BarColour and the next toggle read the new state. Other
 * presses go to the base class, whose drag start mouseDrag builds on.
 */
#include "widgets/faders/ZvHorizontalFaderWidget.h"

#include "widgets/style/ZvDrawingRoutines.h"
#include "widgets/style/ZvUIStyle.h"

ZvHorizontalFaderWidget::ZvHorizontalFaderWidget()
{
    SetSlotCount(3);
    SetValueCurve(4);
    SetCurveFactor(3.0f);
}

void ZvHorizontalFaderWidget::SetModifierToggles(bool on)
{
    if (modifierToggles != on)
    {
        modifierToggles = on;
        repaint();
    }
}

void ZvHorizontalFaderWidget::SetFlatStyle(bool on)
{
    if (flatStyle != on)
    {
        flatStyle = on;
        repaint();
    }
}

void ZvHorizontalFaderWidget::mouseDown(const juce::MouseEvent& e)
{
    if (modifierToggles && e.mods.isCtrlDown())
    {
        // A drag left open (no release seen) ends before the toggle so that its gesture is not lost.
        if (dragging && IsTouched(0))
            EndTouch(0);
        dragging = false;
        if (e.mods.isAltDown())
            SetParameterValue(1, stateOne ? 0.0 : 1.0, true);
        else
            SetParameterValue(2, stateTwo ? 0.0 : 1.0, true);
        return;
    }
    ZvParameterControlWidget::mouseDown(e);
}

void ZvHorizontalFaderWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || !isEnabled())
        return;
    // Computed from the drag's start, not from the last event, so rounding does not add up. A
    // distance of 100 moves the position by 0.4, or by 0.1 in fine mode.
    SetPosition(dragStartPosition + GetDragDistance(e) * (fine ? fineDragFactor : dragFactor), true);
    ReanchorIfFineChanged(e);
}

void ZvHorizontalFaderWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot == 1 || slot == 2)
    {
        auto& flag = slot == 1 ? stateOne : stateTwo;
        const bool on = value != 0.0;
        if (flag != on)
        {
            flag = on;
            repaint();
        }
    }
    ZvParameterControlWidget::SetParameterValue(slot, value, notify);
}

// Later choices win: state one beats state two, and the flat style replaces both with the
// parameter state's colour or white.
juce::Colour ZvHorizontalFaderWidget::BarColour()
{
    auto colour = getSharedUIStyle().getColour(7);
    if (modifierToggles && stateOne)
        colour = juce::Colour(0, 0, 255);
    else if (modifierToggles && stateTwo)
        colour = juce::Colour(255, 255, 0);
    if (flatStyle)
        colour = GetParameterStateFlag(0) ? stateColour(GetParameterStateValue(0)) : juce::Colours::white;
    return colour;
}

void ZvHorizontalFaderWidget::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds();
    if (area.isEmpty())
        return;
    const auto colour = BarColour();
    if (!flatStyle)
        drawLevelBar(g, area, GetPosition(), colour);
    else if (GetValueCurve() == 0)
        drawCentredLevelBar(g, area, GetPosition(), colour);
    else
        drawFlatLevelBar(g, area, GetPosition(), colour);
}

// An area twice as wide as the widget and as high as the widget is wide, centred on it: 100 x 20
// gives 200 x 100 at (-50, -40).
juce::Rectangle<int> ZvHorizontalFaderWidget::GetDrawingBounds(unsigned int)
{
    const int w = getWidth(), h = getHeight();
    return {w / 2 - (2 * w) / 2, h / 2 - w / 2, 2 * w, w};
}
