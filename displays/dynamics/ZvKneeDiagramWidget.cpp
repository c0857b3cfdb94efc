/*
 * Settings and meter readings take separate paths to the screen. A slot write or a new function
 * changes what curve() returns and drops the paint cache, so a later paint() rebuilds grid,
 * diagonal and curve through the plotter. A meter tick goes through ParameterChanged() to
 * moveDot(), which repaints two small boxes and leaves the cache alone. The base class owns plot,
 * layout and dot, while derived classes supply curve(), the margins and the reading of the
 * records. layOut() must have run before a dot is placed, because it gives the plotter its pixel
 * ranges.
 */
#include "displays/dynamics/ZvKneeDiagramWidget.h"

#include "displays/plot/ZvAxisLabels.h"
#include "displays/plot/ZvGraphicsDrawingTarget.h"

#include "core/framework/IVekPlugIn.h"
#include "widgets/base/ZvWidgetSettings.h"
#include "widgets/style/ZvStyleDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
ZvRgba rgbaOf(juce::Colour c) { return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() }; }
}

// --- Shared ------------------------------------------------------------------------------------------------

ZvKneeDiagramBase::ZvKneeDiagramBase() { setBufferedToImage(false); }

// Only the pointer is kept, and ParameterChanged() reads through it later, so the record has to
// outlive its use here. Null detaches a record; an index above 1 is ignored.
void ZvKneeDiagramBase::SetDataSource(unsigned int index, const void* record)
{
    if (index < 2)
        records[index] = static_cast<const VekMeterRecord*>(record);
}

void ZvKneeDiagramBase::invalidate()
{
    ClearPaintCache();
    ParameterStateChanged();
}

void ZvKneeDiagramBase::configurePlot()
{
    plotter.setInsetEnabled(0);
    plotter.setBackgroundEnabled(0);
    plotter.setPixelRangeX(plotBounds.getX(), plotBounds.getRight());
    plotter.setPixelRangeY(plotBounds.getY(), plotBounds.getBottom());
    plotter.setDataRangeX(kAxisMin, kAxisMax);
    plotter.setDataRangeY(kAxisMin, kAxisMax);
    plotter.setXScaleMode(1);
    plotter.setYLogScale(1);
    plotter.setXGridStep(10.0);
    plotter.setXMinorStep(std::pow(10.0, 0.25));
    // Taken as level ratios, the square root of 10 is 10 dB and 10 to the power 0.25 is 5 dB. The
    // Y grid starts one 10 dB step above kAxisMin.
    plotter.setYGridStep(3.1622776601683795);
    plotter.setYMinorStep(std::pow(10.0, 0.25));
    plotter.setYGridStart(3.1622776601683795 * 0.0001);
    plotter.setXGridLines(1);
    plotter.setYGridLines(1);
    plotter.setGridLineWidth(0.5);
    plotter.setCurveLineWidth(2.5);
    plotter.setXLabelScale(1.0);
    plotter.setYLabelScale(1.0);
    plotter.setXLabelFormatter(showLabels ? &formatGainLabel : nullptr);
    plotter.setYLabelFormatter(showLabels ? &formatGainLabel : nullptr);
    plotter.setGridColour({ 0.15, 0.15, 0.2, 1.0 });
    plotter.setBackgroundColour({ 0, 0, 0, 1 });
    plotter.setFrameColour({ 1, 1, 1, 1 });
    plotter.setCurveColour(curveColour);
    plotter.updatePlotRect();
}

void ZvKneeDiagramBase::layOut(int left, int top)
{
    const juce::Rectangle<int> d = GetDrawingBounds();
    const int width = std::max(0, (d.getX() + d.getWidth() - 2) - left);
    // The top margin is taken off again at the bottom, plus 2 pixels. With drawing bounds 200 by
    // 150 at the origin, left 30 and top 20, the plot is 168 by 108 and ends at y 128.
    const int height = std::max(0, (d.getY() + d.getHeight() - 2 - (top - d.getY())) - top);
    plotBounds = { left, top, width, height };
    bezelBounds = plotBounds.expanded(2);
    // Reads plotBounds, so it has to follow the assignment above.
    configurePlot();
    ClearPaintCache();
}

void ZvKneeDiagramBase::moveDot(double u, double w)
{
    // Taken before dot changes, so that the old circle gets erased.
    const juce::Rectangle<int> oldBox(int(dot.x) - 8, int(dot.y) - 8, 16, 16);
    const double px = plotter.xToPixel(u), py = plotter.yToPixel(w);
    // The negated comparisons also catch NaN, which fails every ordering test. The 1e6 limit keeps
    // the later casts to int within range.
    if (!(u > 0.0) || !(w > 0.0) || !std::isfinite(px) || !std::isfinite(py) || std::abs(px) > 1e6
        || std::abs(py) > 1e6)
        dot = { -10.0f, -10.0f };
    else
        dot = { float(px), float(py) };
    repaint(oldBox);
    repaint(int(dot.x) - 8, int(dot.y) - 8, 16, 16);
}

void ZvKneeDiagramBase::paint(juce::Graphics& g)
{
    const juce::Colour base = GetBaseColor();
    // The cached picture contains the old colours, so it must be dropped before DrawPaintCache()
    // is asked for it.
    if (base != lastBaseColour)
    {
        lastBaseColour = base;
        ClearPaintCache();
    }
    // A pass that gets false draws the static parts and returns before the dot, so the dot appears
    // only over a cached picture and can move without the curve being computed again.
    if (!DrawPaintCache(g))
    {
        drawDisplayBezel(this, g, bezelBounds, 1, juce::Colours::black);
        const juce::Font font = GetWidgetFont().withHeight(1.1f * textScale * float(getWidgetFontSize()));
        g.setFont(font);
        g.setColour(GetTextColor());
        g.drawText(getName(), juce::Rectangle<int>(plotBounds.getX(), GetDrawingBounds().getY(), plotBounds.getWidth(),
                                                   std::max(0, plotBounds.getY() - GetDrawingBounds().getY())),
                   juce::Justification::centred, true);
        ZvGraphicsDrawingTarget target(g);
        plotter.setLabelColour(rgbaOf(GetTextColor()));
        plotter.setTarget(&target);
        plotter.drawGrid();
        const ZvPlotRect& r = plotter.getPlotRect();
        g.setColour(juce::Colour(63, 63, 63));
        // Both axes cover the same data range, so this diagonal marks output equal to input.
        g.drawLine(float(r.left), float(r.bottom), float(r.right), float(r.top), 1.0f);
        // One trial call finds out whether a curve exists at all; the plotting callback below can
        // then ignore the return value.
        double probe = 0.0;
        if (curve(0.5, probe))
        {
            const int count = pointsPerCurve > 0 ? pointsPerCurve : 0;
            plotter.plotFunction(
                [this](double x, void*) {
                    double y = 0.0;
                    curve(x, y);
                    return y;
                },
                count, nullptr);
        }
        // target lives on this stack frame, so the plotter must not keep its address after the
        // return.
        plotter.setTarget(nullptr);
        return;
    }
    const juce::Rectangle<int> box(int(dot.x) - 8, int(dot.y) - 8, 16, 16);
    if (box.intersects(plotBounds))
    {
        // The clip cuts the circle at the plot's edge and is undone at the end of this block.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(plotBounds);
        g.setColour(juce::Colour(255, 0, 0));
        g.fillEllipse(dot.x - 3.0f, dot.y - 3.0f, 6.0f, 6.0f);
    }
}

// --- Compressor and gate -------------------------------------------------------------------------------------

ZvKneeDiagramWidget::ZvKneeDiagramWidget(const std::int32_t* style)
{
    SetSlotCount(kSlots);
    // Reads four integers, so a shorter array is not allowed. The plotter receives the colour at
    // the next configurePlot().
    if (style != nullptr)
        curveColour = { style[0] / 255.0, style[1] / 255.0, style[2] / 255.0, style[3] / 255.0 };
}

ZvGateKneeDiagramWidget::ZvGateKneeDiagramWidget(const std::int32_t* style) : ZvKneeDiagramWidget(style)
{
    // Replaces the compressor defaults as a whole. recompute() has no branch for mode 1, so T
    // keeps the value set here until slot 2 writes it directly.
    model = KneeCurveModel::gate();
}

void ZvKneeDiagramWidget::SetShowLabels(bool on)
{
    showLabels = on;
    configurePlot();
    invalidate();
}

void ZvKneeDiagramWidget::resized()
{
    const juce::Rectangle<int> d = GetDrawingBounds();
    juce::Font font = GetFont() != nullptr
                          ? *GetFont()
                          : juce::Font(1.1f * textScale * float(getWidgetFontSize()), getDefaultFontStyleFlags());
    // The sample text reserves room on the left for the widest expected label, and the line height
    // below reserves the strip above the plot where paint() writes the name.
    const int m = int(std::ceil(font.getStringWidthFloat("+24+")));
    const int t = int(std::ceil(1.2f * font.getHeight()));
    layOut(d.getX() + m, d.getY() + t);
    // Depends on the plot height that layOut() has just set: 161 pixels give 20 points.
    if (!model.onePointPerPixel)
        pointsPerCurve = std::max(1, (getPlotBounds().getHeight() - 1) / 8);
}

bool ZvKneeDiagramWidget::curve(double x, double& y) const
{
    y = model.transfer(x);
    return true;
}

// Clamps the value, updates the model and recomputes it before the cache is dropped, then hands
// the clamped value to the base class. Slots from kSlots upwards reach the base class unchanged.
void ZvKneeDiagramWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot < kSlots)
    {
        // std::clamp needs its lower bound first, so the limits are sorted in case the minimum was
        // set above the maximum.
        const double v = std::clamp(value, std::min(minimum[slot], maximum[slot]), std::max(minimum[slot], maximum[slot]));
        current[slot] = v;
        const bool compressor = model.mode == 0 || model.mode == 2 || model.mode == 3;
        switch (slot)
        {
        case 0:
            if (compressor)
                model.autoMakeUp = v != 0.0 ? 1 : 0;
            break;
        case 1:
            if (compressor)
                model.outputGain = std::pow(10.0, v / 20.0);
            break;
        case 2:
            // A compressor's T is derived from threshold by recompute(), while a gate's T is
            // written directly. For -40 dB either one becomes 0.01.
            if (compressor)
                model.threshold = std::pow(10.0, v / 20.0);
            else
                model.T = std::pow(10.0, v / 20.0);
            model.thresholdDb = v;
            break;
        case 3: model.R = v; break;
        case 4: model.K = v; break;
        case 5: model.mode = v == 3.0 ? 2 : 0; break;
        default: break;
        }
        model.recompute();
        invalidate();
        value = v;
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}

// Takes the square root of word 5 as the input level and multiplies it by a gain to get the
// output. With word 5 at 0.25, the second record's word 1 at 0.25 and G 2, u is 0.5 and v is 1, so
// the dot sits on the diagonal. Negative words are raised to 0 because their root would be NaN.
void ZvKneeDiagramWidget::ParameterChanged()
{
    if (!model.levelDotEnabled || records[0] == nullptr)
        return;
    const double u = std::sqrt(std::max(0.0f, records[0]->words[5]));
    const double v = records[1] != nullptr ? std::sqrt(std::max(0.0f, records[1]->words[1])) * model.G
                                           : double(records[0]->words[3]);
    moveDot(u, u * v);
}

void ZvKneeDiagramWidget::SetDefaultValue(double value, unsigned int slot)
{
    if (slot < kSlots)
        defaults[slot] = value;
}
// New limits do not touch the stored value or the model; they apply from the next
// SetParameterValue().
void ZvKneeDiagramWidget::SetMinValue(double value, unsigned int slot)
{
    if (slot < kSlots)
        minimum[slot] = value;
}
void ZvKneeDiagramWidget::SetMaxValue(double value, unsigned int slot)
{
    if (slot < kSlots)
        maximum[slot] = value;
}
double ZvKneeDiagramWidget::GetDefaultValue(unsigned int slot) { return slot < kSlots ? defaults[slot] : 0.0; }
double ZvKneeDiagramWidget::GetMinValue(unsigned int slot) { return slot < kSlots ? minimum[slot] : 0.0; }
double ZvKneeDiagramWidget::GetMaxValue(unsigned int slot) { return slot < kSlots ? maximum[slot] : 0.0; }
double ZvKneeDiagramWidget::GetDisplayedValue(unsigned int slot) { return slot < kSlots ? current[slot] : 0.0; }

// --- Attached function -----------------------------------------------------------------------------------------

AMKneeDiagramWidget::AMKneeDiagramWidget() { SetSlotCount(1); }

void AMKneeDiagramWidget::SetFunction(Function f)
{
    function = std::move(f);
    invalidate();
}

bool AMKneeDiagramWidget::curve(double x, double& y) const
{
    if (!function)
        return false;
    // The function works in dB, so the level is converted both ways: input 0.1 is passed as -20,
    // and an answer of -15 becomes about 0.178. x must be above 0 for the logarithm.
    y = std::pow(10.0, function(20.0 * std::log10(x)) / 20.0);
    return true;
}

void AMKneeDiagramWidget::resized()
{
    const juce::Rectangle<int> d = GetDrawingBounds();
    layOut(d.getX() + 18, d.getY() + 15);
}

void AMKneeDiagramWidget::SetParameterValue(unsigned int slot, double value, bool notify)
{
    if (slot == 0)
    {
        value = ClampToRange(0, value);
        // curve() does not read this slot; a write just makes the attached function get plotted
        // again.
        invalidate();
    }
    ZvWidget::SetParameterValue(slot, value, notify);
}

void AMKneeDiagramWidget::ParameterChanged()
{
    if (records[0] == nullptr)
        return;
    // Unlike ZvKneeDiagramWidget, this uses the words as they are, without a square root or
    // make-up gain: 0.5 with a gain of 0.5 puts the dot at output 0.25.
    const double u = records[0]->words[5];
    const double v = records[1] != nullptr ? double(records[1]->words[5]) : double(records[0]->words[1]);
    moveDot(u, u * v);
}
