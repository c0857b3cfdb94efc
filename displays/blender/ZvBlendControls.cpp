/*
 * Holds one value and shows it as a fader or as a number. Mouse, wheel and typed input all end in
 * SetValue, which refuses bad input, clamps, stores and repaints before it passes the value on.
 * Painting reads the stored value back, so the clamped result is what appears.
 */
#include "displays/blender/ZvBlendControls.h"

#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/controls/ZvParameterTextTransformer.h"

#include <cmath>

namespace
{
constexpr float kThumb = 10.0f;
}

ZvBlendControl::ZvBlendControl()
{
    SetSlotCount(1);
    resizeRangeLists();
    SetMinValue(0.0, 0);
    SetMaxValue(1.0, 0);
}

void ZvBlendControl::SetValue(double v, unsigned int slot, bool notify)
{
    // Dropping NaN and infinity keeps the stored value one that painting can turn into pixels.
    if (slot != 0 || !std::isfinite(v))
        return;
    value = ClampToRange(0, v);
    repaint();
    SetParameterValue(0, value, notify);
}

double ZvBlendFader::valueAt(float x) const
{
    // The thumb's centre runs from 5 to width - 5: at a width of 170, x = 45 gives 40 / 160 =
    // 0.25, and xOf leads back to 45. Past the ends the result leaves 0 .. 1 and SetValue clamps
    // it.
    const float travel = float(getWidth()) - kThumb;
    return travel > 0.0f ? double((x - kThumb / 2) / travel) : 0.0;
}

float ZvBlendFader::xOf(double v) const { return kThumb / 2 + float(v) * (float(getWidth()) - kThumb); }

void ZvBlendFader::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> r = getLocalBounds().toFloat();
    const float cy = r.getCentreY();
    g.setColour(GetTextColor().withAlpha(0.35f));
    g.fillRoundedRectangle(r.getX() + kThumb / 2, cy - 2.0f, r.getWidth() - kThumb, 4.0f, 2.0f);
    g.setColour(GetTextColor().withAlpha(0.5f));
    for (int i = 0; i <= 4; ++i)
        g.drawVerticalLine(int(xOf(i / 4.0)), r.getY(), cy - 4.0f);
    g.setColour(juce::Colour(0xFF518DCC));
    g.fillRoundedRectangle(r.getX() + kThumb / 2, cy - 2.0f, xOf(value) - kThumb / 2, 4.0f, 2.0f);
    const juce::Rectangle<float> thumb(xOf(value) - kThumb / 2, r.getY() + 1.0f, kThumb, r.getHeight() - 2.0f);
    g.setColour(juce::Colour(0xFFE0E0E0));
    g.fillRoundedRectangle(thumb, 3.0f);
    g.setColour(juce::Colour(0xFF303030));
    g.drawRoundedRectangle(thumb, 3.0f, 1.0f);
}

void ZvBlendFader::mouseDown(const juce::MouseEvent& e)
{
    dragging = true;
    // The touch opens before the first change, so the jump to the clicked spot belongs to the
    // drag's gesture.
    BeginTouch(0);
    SetValue(valueAt(e.position.x), 0, true);
}

void ZvBlendFader::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging)
        SetValue(valueAt(e.position.x), 0, true);
}

void ZvBlendFader::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    EndTouch(0);
}

juce::String ZvBlendReadout::GetValueText(unsigned int)
{
    ZvParameterTextTransformer plain;
    return ZvParameterReadoutWidget::displayText(value, displayScale, displayStep, plain);
}

bool ZvBlendReadout::SetValueFromTyped(const juce::String& text)
{
    const juce::String trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+"))
        return false;
    // At a scale of 100, 25 becomes 0.25, and 150 becomes 1.5, which SetValue clamps to 1.
    const double typed = trimmed.getDoubleValue() / (displayScale != 0.0 ? displayScale : 1.0);
    if (!std::isfinite(typed))
        return false;
    SetValue(typed, 0, true);
    return true;
}

void ZvBlendReadout::paint(juce::Graphics& g)
{
    g.setColour(GetTextColor());
    g.setFont(juce::Font(float(getHeight()) * 0.8f, juce::Font::bold));
    g.drawText(GetValueText(0), getLocalBounds(), juce::Justification::centred, false);
}

void ZvBlendReadout::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Only the wheel's direction counts, not its distance; without vertical movement no touch is
    // opened.
    const double step = wheel.deltaY > 0 ? increment : wheel.deltaY < 0 ? -increment : 0.0;
    if (step == 0.0)
        return;
    BeginTouch(0);
    SetValue(value + step, 0, true);
    EndTouch(0);
}
