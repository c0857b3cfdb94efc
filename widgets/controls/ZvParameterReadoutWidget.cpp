/*
 * Draws a value as text in a rounded box and lets the user change it by typing or by wheel. The
 * value itself is stored, unscaled; scale and step shape only the text. Typed and wheel edits both
 * end in SetParameterValue, which drops non-finite input, clamps, repaints and passes the value
 * on. A wheel run keeps one touch open until the timer sees 300 ms without a turn.
 */
#include "widgets/controls/ZvParameterReadoutWidget.h"

#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/resources/ZvResources.h"

#include <cmath>

namespace
{
bool& globalGlossy()
{
    static bool flag = false;
    return flag;
}
} // namespace

// Only readouts constructed afterwards see the change; the returned old setting lets a caller
// restore it.
bool ZvParameterReadoutWidget::setReadoutGlobalFlag(bool on)
{
    const bool was = globalGlossy();
    globalGlossy() = on;
    return was;
}

ZvParameterReadoutWidget::ZvParameterReadoutWidget() : glossy(globalGlossy())
{
    SetSlotCount(1);
    resizeRangeLists();
    SetUseTextColor(false);
    if (glossy)
    {
        slices[0] = loadResourceImage("glass_left.png");
        slices[1] = loadResourceImage("glass_middle.png");
        slices[2] = loadResourceImage("glass_right.png");
    }
}

void ZvParameterReadoutWidget::adjustIncrement()
{
    const double range = GetMaxValue(0) - GetMinValue(0);
    // Only for a proper range: a range set in another order would give a zero or negative increment.
    if (range > 0.0 && increment > range / 2.0)
        increment = range / 10.0;
}

void ZvParameterReadoutWidget::SetMinValue(double v, unsigned int slot)
{
    ZvWidget::SetMinValue(v, slot);
    // Comes after the base call, because the new range is read back through GetMinValue and
    // GetMaxValue.
    adjustIncrement();
}

void ZvParameterReadoutWidget::SetMaxValue(double v, unsigned int slot)
{
    ZvWidget::SetMaxValue(v, slot);
    adjustIncrement();
}

void ZvParameterReadoutWidget::SetParameterValue(unsigned int slot, double v, bool notify)
{
    if (slot != 0)
    {
        ZvWidget::SetParameterValue(slot, v, notify);
        return;
    }
    if (!std::isfinite(v))
        return;
    const double clamped = ClampToRange(0, v);
    // An unchanged value stops here, without a repaint or a notification.
    if (clamped == value)
        return;
    value = clamped;
    repaint();
    ZvWidget::SetParameterValue(0, value, notify);
}

juce::String ZvParameterReadoutWidget::GetValueText(unsigned int)
{
    return displayText(value, scale, step, transformer);
}

juce::String ZvParameterReadoutWidget::displayText(double value, double scale, double step,
                                                   ZvParameterTextTransformer& transformer)
{
    const double s = step > 0.0 && std::isfinite(step) ? step : 0.01;
    // Rounding comes before the -160 test, so at scale 1 and step 1 a value of -160.3 also shows
    // as -Inf.
    const double b = std::round(value * scale / s) * s;
    if (b == -160.0)
        return "-Inf";
    int decimals = s == 1.0 ? 0 : 2;
    // The last matching test wins: 150 gets one decimal and 1500 two, whatever the step.
    if (std::abs(b) >= 100.0)
        decimals = 1;
    if (std::abs(b) >= 1000.0)
        decimals = 2;
    return transformer.valueToText(b, decimals);
}

void ZvParameterReadoutWidget::SetValueFromText(const juce::String& text)
{
    const auto lower = text.toLowerCase();
    const bool infinite = lower.contains("inf") || text.contains(juce::String::fromUTF8("\xe2\x88\x9e"));
    double v = 0.0;
    if (infinite && text.contains("-"))
        v = GetMinValue(0);
    else if (lower.contains("inf"))
        v = GetMaxValue(0);
    else
    {
        bool ok = false;
        // Undoes the scaling of displayText: 50 typed at scale 100 stores 0.5. Text that does not
        // parse returns before a touch is opened.
        v = transformer.textToValue(text, ok) / (scale != 0.0 ? scale : 1.0);
        if (!ok || !std::isfinite(v))
            return;
    }
    BeginTouch(0);
    SetParameterValue(0, v, true);
    EndTouch(0);
}

void ZvParameterReadoutWidget::mouseDown(const juce::MouseEvent& e)
{
    if (HasBoundIds() && HandleParameterMouseDown(GetParameterID(0), e))
        return;
    ShowTextEditor(0);
}

void ZvParameterReadoutWidget::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!ShouldUseWheel(e, wheel) || !isEnabled())
        return;
    const double d = (wheel.isReversed ? -1.0 : 1.0) * wheel.deltaY * ZvWidgetSettings::wheelDeltaScale();
    if (!wheelGestureOpen)
    {
        wheelGestureOpen = true;
        BeginTouch(0);
    }
    // One wheel unit is a tenth of the increment, a hundredth with Ctrl: an increment of 5 gives
    // 0.5 or 0.05.
    SetParameterValue(0, value + d * increment * 0.1 * (e.mods.isCtrlDown() ? 0.1 : 1.0), true);
    startTimer(300);
}

void ZvParameterReadoutWidget::timerCallback()
{
    stopTimer();
    if (wheelGestureOpen)
    {
        wheelGestureOpen = false;
        EndTouch(0);
    }
}

void ZvParameterReadoutWidget::paint(juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(r, 3.0f);
    if (glossy && slices[0].isValid() && slices[1].isValid() && slices[2].isValid())
    {
        g.setOpacity(0.7f);
        const float h = r.getHeight();
        // The end slices keep their aspect ratio but take at most half the width each, and the
        // middle stretches between them. Slices of 10 by 40 at height 20 are 5 wide, leaving 90 of
        // 100.
        const float side = std::min(r.getWidth() / 2.0f, static_cast<float>(slices[0].getWidth()) * h /
                                                             static_cast<float>(std::max(1, slices[0].getHeight())));
        g.drawImage(slices[0], {0.0f, 0.0f, side, h});
        g.drawImage(slices[1], {side, 0.0f, std::max(0.0f, r.getWidth() - 2.0f * side), h});
        g.drawImage(slices[2], {r.getWidth() - side, 0.0f, side, h});
        g.setOpacity(1.0f);
    }
    // The constructor turns the text colour setting off, so the green applies until it is turned
    // on.
    g.setColour(GetUseTextColor() ? GetTextColor() : juce::Colour(0xff40ff40));
    g.setFont(juce::Font(r.getHeight() * 17.0f / 28.0f, GetReadoutMode()));
    g.drawText(GetValueText(0), getLocalBounds(), juce::Justification::centred, false);
}
