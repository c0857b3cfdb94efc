/*
 * Steps the state on mouse down but sends it to the parameter only when the press ends with a
 * commit. mouseDown opens the touch and records the starting state; finishPress, reached from
 * mouseUp or from disabling, commits, closes the touch and then runs the state-changed handler.
 * The pressed flag links them: while it is false, drag and release do nothing.
 */
#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"

#include <cmath>
#include <limits>

ZvTrackedMultistateButtonWidget::ZvTrackedMultistateButtonWidget() { SetSlotCount(1); }

void ZvTrackedMultistateButtonWidget::SetStateCount(int count)
{
    stateCount = std::max(1, count);
    // Wraps a state that no longer fits, without notifying: state 2 becomes 0 when the count drops
    // to 2.
    state = StateForValue(state, stateCount);
    repaint();
}

int ZvTrackedMultistateButtonWidget::StateForValue(double value, int count)
{
    if (count <= 0 || !std::isfinite(value))
        return 0;
    // Limited before the cast, since converting a double outside the integer's range is undefined.
    const double limited = std::clamp(value, -1.0e9, 1.0e9);
    const auto s = static_cast<long long>(limited);
    // The remainder of a negative number is negative, so count is added: -1 of 3 gives -1, then 2.
    return static_cast<int>(((s % count) + count) % count);
}

void ZvTrackedMultistateButtonWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot != 0)
    {
        ZvWidget::SetParameterValue(slot, value, notify);
        return;
    }
    // -1 forces a commit of the current state.
    const int newState = StateForValue(value, stateCount);
    if (newState == state)
        return;
    state = newState;
    repaint();
    ZvWidget::SetParameterValue(0, state, notify);
}

void ZvTrackedMultistateButtonWidget::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (HasBoundIds() && HandleParameterMouseDown(GetParameterID(0), e))
        return;
    if (mouseDownHandler)
        mouseDownHandler(this);
    const int direction = (e.mods.isShiftDown() || e.mods.isAltDown()) ? -1 : 1;
    BeginTouch(0);
    touchOpen = true;
    pressed = true;
    pressedInside = true;
    stateAtPress = state;
    if (!stateless)
    {
        // Written directly rather than through SetParameterValue, so the parameter hears nothing
        // yet.
        state = StateForValue(state + direction, stateCount);
        repaint();
    }
    Pressed();
    // A refusal does not undo the step; it only turns the flag given to the state-changed handler
    // false.
    accepted = pressHandler ? pressHandler(this) : true;
}

void ZvTrackedMultistateButtonWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!pressed)
        return;
    const bool inside = GetDrawingBounds(0).contains(e.getPosition());
    if (inside != pressedInside)
    {
        pressedInside = inside;
        repaint();
    }
}

void ZvTrackedMultistateButtonWidget::finishPress(bool commit, bool notify)
{
    if (!pressed)
        return;
    // Cleared before any callback, so a handler that disables the button cannot end the same press
    // twice.
    pressed = false;
    if (commit)
    {
        if (revertOnRelease)
            state = stateAtPress;
        const int committed = state;
        state = -1; // always sent
        SetParameterValue(0, committed, true);
        state = committed;
    }
    repaint();
    if (touchOpen)
    {
        touchOpen = false;
        // Closed after the commit, so that the sent value falls inside the gesture.
        EndTouch(0);
    }
    if (notify && stateChangedHandler)
        stateChangedHandler(this, commit && accepted);
}

void ZvTrackedMultistateButtonWidget::mouseUp(const juce::MouseEvent&) { finishPress(isEnabled()); }

// A button disabled while held still ends the gesture its press began.
void ZvTrackedMultistateButtonWidget::SetWidgetEnabled(bool enabled)
{
    if (!enabled && pressed)
        finishPress(false);
    ZvWidget::SetWidgetEnabled(enabled);
}
