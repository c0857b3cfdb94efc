/*
 * Shows the meter's scale labels through a ZvMeterScaleRenderer that the first paint creates and
 * supplies with the tick table, range and label area. A range set through slot 0 before that paint
 * waits in rangeIndex; a later one goes straight to the renderer.
 */
#include "displays/meters/ZvMeterCalibrationWidget.h"

#include <algorithm>

ZvMeterCalibrationWidget::ZvMeterCalibrationWidget()
{
    SetSlotCount(1);
    setBufferedToImage(true);
}

ZvMeterCalibrationWidget::~ZvMeterCalibrationWidget() = default;

juce::Rectangle<int> ZvMeterCalibrationWidget::labelArea()
{
    const juce::Rectangle<int> d = GetDrawingBounds();
    const int w = d.getWidth() < 3 ? 0 : d.getWidth() - 2;
    const int h = d.getHeight() < 3 ? 0 : d.getHeight() - 2;
    return { d.getX() + 1, d.getY() + 1, w, h };
}

void ZvMeterCalibrationWidget::paint(juce::Graphics& g)
{
    if (!scaleRenderer)
    {
        scaleRenderer = std::make_unique<ZvMeterScaleRenderer>(labelArea());
        scaleRenderer->setTickTable(&meterTickTable());
        const ZvMeterRange row = meterRangeTable(rangeIndex);
        scaleRenderer->setRange(row.max, row.min, row.ratioLaw);
        repaint();
    }
    scaleRenderer->setTextColour(GetTextColor85());
    scaleRenderer->draw(g);
}

void ZvMeterCalibrationWidget::resized()
{
    // Before the first paint there is nothing to lay out, as paint takes the current area when it
    // creates the renderer.
    if (scaleRenderer)
        scaleRenderer->layout(labelArea());
}

void ZvMeterCalibrationWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot == 0)
    {
        // The cast drops the fraction before the clamp: 2.9 selects row 2, -3 selects row 0.
        rangeIndex = std::clamp(int(value), 0, kMeterRangeCount - 1);
        if (scaleRenderer)
        {
            const ZvMeterRange row = meterRangeTable(rangeIndex);
            scaleRenderer->setRange(row.max, row.min, row.ratioLaw);
        }
        repaint();
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}
