/*
 * Keeps one number, the normalised position, and derives the parameter value from it through the
 * range and the curve. SetParameterValue clamps and quantises a new value, turns it back into a
 * position and passes the value on to ZvWidget. A drag normally holds its touch open until
 * mouseUp, and a wheel run until 300 ms pass without a turn; a new press closes whichever is still
 * open. Both kinds of gesture share one readout box, which is handed off to fade when the gesture
 * ends.
 */
#include "widgets/controls/ZvParameterControlWidget.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/controls/ZvEphemeralReadout.h"

#include <cmath>

namespace
{
// Accepts the bounds in either order; NaN and both infinities become the lower one.
double clampOrdered(double v, double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    return std::isfinite(v) ? std::min(std::max(v, lo), hi) : lo;
}

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

ZvParameterControlWidget::ZvParameterControlWidget() : transformer(std::make_unique<ZvParameterTextTransformer>())
{
    SetSlotCount(1);
}

ZvParameterControlWidget::~ZvParameterControlWidget()
{
    stopTimer();
    // A readout left behind by a control that goes mid-gesture would stay on the top-level component.
    if (readoutGuard != nullptr)
        delete readout;
}

// The result is not clamped to 0..1. An empty or reversed range, a non-finite value and an unknown
// mode all give 0.
double ZvParameterControlWidget::ValueToPosition(double v) const
{
    const double m = minimum, M = maximum, k = curveFactor;
    const double range = M - m;
    if (!(range > 0.0) || !std::isfinite(v))
        return 0.0;
    const double linear = (v - m) / range;
    double p = 0.0;
    switch (curveMode)
    {
        case 0: p = linear; break;
        // Equal ratios take equal travel: from 20 to 20000, a value of 200 gives log(10) /
        // log(1000), about 0.333. A range reaching zero or below has no logarithm and uses the
        // linear position.
        case 1:
            if (m > 0.0 && v > 0.0)
                p = std::log(v / m) / static_cast<double>(static_cast<float>(std::log(M / m)));
            else
                p = linear;
            break;
        case 2:
        case 3:
            // Both logarithms need a positive argument and the divisor must not be zero. With k =
            // 1 and a range of 3, a value 1 above the minimum gives log 2 / log 4 = 0.5.
            if (k != 0.0 && k * range + 1.0 > 0.0 && k * (v - m) + 1.0 > 0.0 && std::log(k * range + 1.0) != 0.0)
                p = std::log(k * (v - m) + 1.0) / std::log(k * range + 1.0);
            else
                p = linear;
            break;
        case 4:
            // With k = 2 the middle of the range maps to 0.25; a negative base is raised to 0
            // because pow with a fractional exponent would give NaN.
            p = k != 0.0 ? std::pow(std::max(linear, 0.0), k) : linear;
            break;
        default: return 0.0;
    }
    return finiteOr(p, 0.0);
}

// Undoes ValueToPosition mode by mode, so a change to one curve must be made in both. A non-finite
// position counts as 0, and a non-finite result becomes the minimum.
double ZvParameterControlWidget::PositionToValue(double p) const
{
    const double m = minimum, M = maximum, k = curveFactor;
    const double range = M - m;
    p = finiteOr(p, 0.0);
    double v = 0.0;
    switch (curveMode)
    {
        case 0: v = m + p * range; break;
        case 1: v = (m > 0.0 && M > 0.0) ? m * std::pow(M / m, p) : m + p * range; break;
        case 2:
        case 3: // the inverse of the value-to-position mapping in both skewed modes
            v = (k != 0.0 && k * range + 1.0 > 0.0) ? (std::pow(k * range + 1.0, p) - 1.0) / k + m : m + p * range;
            break;
        case 4: v = k != 0.0 ? m + std::pow(std::max(p, 0.0), 1.0 / k) * range : m + p * range; break;
        default: return 0.0;
    }
    return finiteOr(v, m);
}

// Steps count from the minimum, not from zero: with a minimum of 0.5 and a step of 1, 2.2 becomes
// 2.5. Steps below 1 apply only when quantize is set.
double ZvParameterControlWidget::QuantizeValue(double v) const
{
    const double step = displayStep;
    if (!(step > 0.0) || !std::isfinite(step) || !(quantize || step >= 1.0))
        return v;
    const double n = std::round((v - minimum) / step);
    return minimum + n * step;
}

void ZvParameterControlWidget::NudgePosition(float delta, bool, bool)
{
    const double p = clampOrdered(static_cast<double>(GetPosition()) + delta, 0.0, 1.0);
    SetValue(PositionToValue(p), 0, true);
}

void ZvParameterControlWidget::SetValueCurve(int mode)
{
    if (mode == curveMode)
        return;
    // Read under the old curve, so the value stays and the position moves. For a range of 1 to
    // 100, position 0.5 on the linear curve is 50.5, which mode 1 places at about 0.85.
    const double value = GetDisplayedValue(0);
    curveMode = mode;
    const auto p = static_cast<float>(ValueToPosition(value));
    if (p != position)
    {
        position = p;
        ParameterStateChanged();
    }
}

// Takes ownership. Null keeps the current transformer, and passing the current one is ignored
// because reset would delete the object it goes on holding.
void ZvParameterControlWidget::SetTextTransformer(ZvParameterTextTransformer* newTransformer)
{
    if (newTransformer != nullptr && newTransformer != transformer.get())
        transformer.reset(newTransformer);
}

void ZvParameterControlWidget::SetEphemeralReadoutOptions(bool show, bool below)
{
    showReadout = show;
    readoutBelow = below;
}

void ZvParameterControlWidget::SetPosition(double p, bool notify)
{
    SetValue(PositionToValue(clampOrdered(p, 0.0, 1.0)), 0, notify);
}

void ZvParameterControlWidget::SetWheelAxes(bool horizontal, bool vertical)
{
    horizontalWheel = horizontal;
    verticalWheel = vertical;
}

void ZvParameterControlWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot != 0)
    {
        ZvWidget::SetParameterValue(slot, value, notify);
        return;
    }
    // Rejected here because clampOrdered would turn it into the minimum.
    if (!std::isfinite(value))
        return;
    const double clamped = clampOrdered(value, minimum, maximum);
    const double quantized = QuantizeValue(clamped);
    // Both sides are quantised, so float rounding in the stored position does not count as a step
    // change; an equal value ends here with no notification.
    if (QuantizeValue(GetDisplayedValue(0)) == quantized)
        return;
    const auto p = static_cast<float>(ValueToPosition(quantized));
    if (p != position)
    {
        position = p;
        ParameterStateChanged();
        if (readoutGuard != nullptr)
        {
            readout->setName(GetValueText(0));
            readout->repaint();
        }
    }
    ZvWidget::SetParameterValue(0, quantized, notify);
}

void ZvParameterControlWidget::SetDataSource(unsigned int slot, const void* source)
{
    if (slot == 0)
        dataSource = source;
}

juce::String ZvParameterControlWidget::GetValueText(unsigned int)
{
    const double s = displayStep > 0.0 && std::isfinite(displayStep) ? displayStep : 0.01;
    const double c = displayScale != 0.0 && std::isfinite(displayScale) ? displayScale : 1.0;
    // Offset first, then scale, then rounding to the step: 0.5 with scale 100 and step 0.1 is 500
    // steps, shown as 50 with one decimal.
    const double n = std::round((GetDisplayedValue(0) + displayOffset) * c / s);
    const int decimals = s >= 1.0 ? 0 : (s >= 0.1 ? 1 : 2);
    return transformer->valueToText(finiteOr(n * s, 0.0), decimals);
}

void ZvParameterControlWidget::SetValueFromText(const juce::String& text)
{
    bool ok = false;
    const double a = transformer->textToValue(text, ok);
    const double s = displayStep > 0.0 && std::isfinite(displayStep) ? displayStep : 0.01;
    const double c = displayScale != 0.0 && std::isfinite(displayScale) ? displayScale : 1.0;
    const double v = std::round(a / s) * s / c - displayOffset;
    // Entries up to half a range outside are accepted and later clamped, so 0 to 10 takes -5 to
    // 15; anything further leaves the value alone.
    const auto h = static_cast<double>((maximum - minimum) * 0.5f);
    if (!ok || !std::isfinite(v) || v < minimum - h || v > maximum + h)
        return;
    BeginTouch(0);
    SetParameterValue(0, v, true);
    EndTouch(0);
}

void ZvParameterControlWidget::Increment(bool fineStep)
{
    SetValue(GetDisplayedValue(0) + increment * (fineStep ? 0.1 : 1.0), 0, true);
}

void ZvParameterControlWidget::Decrement(bool fineStep)
{
    SetValue(GetDisplayedValue(0) - increment * (fineStep ? 0.1 : 1.0), 0, true);
}

void ZvParameterControlWidget::SetDefaultValue(double value, unsigned int slot)
{
    if (slot == 0)
        defaultValue = static_cast<float>(value);
    else
        ZvWidget::SetDefaultValue(value, slot);
}

void ZvParameterControlWidget::setBound(float& bound, double value)
{
    const auto v = static_cast<float>(value);
    if (v == bound || !std::isfinite(v))
        return;
    // Must be read before the bound changes, because the value is derived from the position and
    // the range.
    const double current = GetDisplayedValue(0);
    bound = v;
    // Keep the value where the range allows; an empty range keeps the position.
    if (maximum > minimum)
    {
        position = static_cast<float>(ValueToPosition(clampOrdered(current, minimum, maximum)));
        SetValue(current, 0, false);
        if (increment > (static_cast<double>(maximum) - minimum) / 2.0)
            increment = (static_cast<double>(maximum) - minimum) / 10.0;
    }
}

void ZvParameterControlWidget::SetMinValue(double value, unsigned int slot)
{
    if (slot == 0)
        setBound(minimum, value);
    else
        ZvWidget::SetMinValue(value, slot);
}

void ZvParameterControlWidget::SetMaxValue(double value, unsigned int slot)
{
    if (slot == 0)
        setBound(maximum, value);
    else
        ZvWidget::SetMaxValue(value, slot);
}

double ZvParameterControlWidget::GetDefaultValue(unsigned int slot)
{
    return slot == 0 ? static_cast<double>(defaultValue) : ZvWidget::GetDefaultValue(slot);
}
double ZvParameterControlWidget::GetMinValue(unsigned int slot)
{
    return slot == 0 ? static_cast<double>(minimum) : ZvWidget::GetMinValue(slot);
}
double ZvParameterControlWidget::GetMaxValue(unsigned int slot)
{
    return slot == 0 ? static_cast<double>(maximum) : ZvWidget::GetMaxValue(slot);
}
double ZvParameterControlWidget::GetDisplayedValue(unsigned int slot)
{
    return slot == 0 ? PositionToValue(GetPosition()) : 0.0;
}

// The box deletes itself after fading, so both pointers are dropped at once and the next gesture
// makes a new one.
void ZvParameterControlWidget::releaseReadout()
{
    if (readoutGuard != nullptr)
        readout->startFade();
    readout = nullptr;
    readoutGuard = nullptr;
}

void ZvParameterControlWidget::mouseDown(const juce::MouseEvent& e)
{
    // A wheel run still waiting for its timer is closed first, so its touch does not overlap the
    // drag's.
    if (wheelGestureOpen)
    {
        wheelGestureOpen = false;
        EndTouch(0);
    }
    if (dragging && IsTouched(0))
        EndTouch(0);
    stopTimer();
    dragging = false;
    if (HasBoundIds() && HandleParameterMouseDown(GetParameterID(0), e))
        return;
    if (IsInteractive(e))
    {
        const auto& mods = e.mods;
        // Tested before plain Alt, which would match this case too.
        if (mods.isAltDown() && mods.isCtrlDown())
        {
            BeginTouch(0);
            SetValue(minimum, 0, true);
            EndTouch(0);
        }
        else if (mods.isRightButtonDown())
        {
            ShowTextEditor(0);
            return;
        }
        else if (mods.isAltDown())
        {
            BeginTouch(0);
            SetValue(defaultValue, 0, true);
            EndTouch(0);
        }
        else
        {
            BeginTouch(0);
            fine = mods.isCtrlDown();
            dragStartPosition = GetPosition();
            dragStartPoint = e.getPosition();
            dragging = true;
        }
    }
    // A box left from a wheel run is reused. A control that is itself top-level gets none, since
    // the box would have no parent.
    if (dragging && showReadout && readoutGuard == nullptr && getTopLevelComponent() != this)
    {
        readout = new ZvEphemeralReadout(*this, GetValueText(0), 60, 22, readoutBelow);
        readoutGuard = readout;
    }
    if (dragging)
        mouseDrag(e);
}

void ZvParameterControlWidget::mouseUp(const juce::MouseEvent&)
{
    if (dragging && IsTouched(0))
    {
        dragging = false;
        EndTouch(0);
    }
    releaseReadout();
}

void ZvParameterControlWidget::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!IsInteractive(e) || e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
        return;
    BeginTouch(0);
    SetValue(defaultValue, 0, true);
    EndTouch(0);
}

void ZvParameterControlWidget::beginWheelGesture()
{
    if (!wheelGestureOpen)
    {
        wheelGestureOpen = true;
        BeginTouch(0);
    }
}

void ZvParameterControlWidget::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!ShouldUseWheel(e, wheel))
        return;
    const float sign = wheel.isReversed ? -1.0f : 1.0f;
    const float scale = ZvWidgetSettings::wheelDeltaScale();
    const float dx = horizontalWheel ? sign * wheel.deltaX * scale : 0.0f;
    const float dy = verticalWheel ? sign * wheel.deltaY * scale : 0.0f;
    if (!isEnabled())
        return;
    beginWheelGesture();
    // One unit of scaled vertical wheel travel moves the position by 0.02, or by 0.002 with Ctrl.
    const auto delta = static_cast<float>((dy - dx) * (e.mods.isCtrlDown() ? 0.02 : 0.2) * static_cast<double>(0.1f));
    NudgePosition(delta, wheel.isSmooth, wheel.isInertial);
    // Each event restarts the countdown, so a run of turns is one touch.
    startTimer(300);
    if (readoutGuard == nullptr && showReadout && getTopLevelComponent() != this)
    {
        readout = new ZvEphemeralReadout(*this, GetValueText(0), 60, 22, readoutBelow);
        readoutGuard = readout;
    }
}

void ZvParameterControlWidget::timerCallback()
{
    if (wheelGestureOpen)
    {
        wheelGestureOpen = false;
        EndTouch(0);
    }
    stopTimer();
    if (!dragging)
        releaseReadout();
}

// Right and up both count as positive: 10 right and 5 up give 15.
int ZvParameterControlWidget::GetDragDistance(const juce::MouseEvent& e) const
{
    return (e.getPosition().x - dragStartPoint.x) + (dragStartPoint.y - e.getPosition().y);
}

int ZvParameterControlWidget::GetVerticalDragDistance(const juce::MouseEvent& e) const
{
    return dragStartPoint.y - e.getPosition().y;
}

// Without a new anchor the whole distance would be rescaled: 100 pixels at 0.004 is 0.4, and
// pressing Ctrl would make it jump back to 0.1.
void ZvParameterControlWidget::ReanchorIfFineChanged(const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() == fine)
        return;
    fine = e.mods.isCtrlDown();
    dragStartPoint = e.getPosition();
    dragStartPosition = GetPosition();
}

juce::Colour ZvParameterControlWidget::stateColour(int value)
{
    switch (value)
    {
        case 0: return juce::Colours::transparentBlack;
        case 1: return juce::Colour(255, 255, 0).withAlpha(0.25f);
        case 2: return juce::Colour(0, 128, 0).withAlpha(0.25f);
        case 3: return juce::Colour(0, 0, 255).withAlpha(0.25f);
        default: return juce::Colour(255, 0, 0).withAlpha(0.25f);
    }
}

void ZvParameterControlWidget::paintStateOverlay(juce::Graphics& g)
{
    if (!GetParameterStateFlag(0))
        return;
    g.setColour(stateColour(GetParameterStateValue(0)));
    g.fillRect(GetDrawingBounds(0));
}
