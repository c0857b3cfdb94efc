/*
 * Converts between values and pixels on linear or logarithmic axes and draws a grid, labels and
 * curves through a ZvDrawingTarget. The conversions work on plot, the pixel area left after the
 * inset; the range setters do not touch it and drawGrid recomputes it, so after a range change the
 * grid comes before the curves and before column arrays are sized. Horizontal grid lines and
 * curves are both drawn one pixel above the converted row, which keeps them aligned. The grid
 * helpers expect the frame colour to be current and restore it after changing it.
 */
#include "displays/plot/ZvGraphPlotter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// A grid loop multiplies its value until it passes the end: 20 with a factor of 10 gives 20, 200,
// 2000. From 0, or with a factor of 1 or less, it would not get there.
bool growsMultiplicatively(double start, double factor) { return start > 0.0 && factor > 1.0; }

double clampRow(double v, double low, double high) { return std::clamp(v, low, high); }
}

void ZvGraphPlotter::setPixelRangeX(double min, double max)
{
    xPixelMin = min;
    xPixelMax = max;
    // Both setters recompute this, so they can be called in either order; a zero width gives 0.
    aspect = (xPixelMax != xPixelMin) ? (yPixelMax - yPixelMin) / (xPixelMax - xPixelMin) : 0.0;
}

void ZvGraphPlotter::setPixelRangeY(double min, double max)
{
    yPixelMin = min;
    yPixelMax = max;
    aspect = (xPixelMax != xPixelMin) ? (yPixelMax - yPixelMin) / (xPixelMax - xPixelMin) : 0.0;
}

void ZvGraphPlotter::updatePlotRect()
{
    // With a width of 200 and a fraction of 0.1, 20 pixels come off on both sides.
    const double dx = insetEnabled ? (xPixelMax - xPixelMin) * insetFraction : 0.0;
    const double dy = insetEnabled ? (yPixelMax - yPixelMin) * insetFraction : 0.0;
    plot = { yPixelMin + dy, xPixelMin + dx, yPixelMax - dy, xPixelMax - dx };
}

double ZvGraphPlotter::xToPixel(double x) const
{
    const double span = plot.right - plot.left;
    if (xScaleMode != 0)
    {
        // A natural logarithm, whose base cancels out: 200 on an axis from 20 to 20000 lies a
        // third of the way, at pixel 100 of 300. An empty or invalid range puts x at the left
        // edge.
        const double decades = std::log(xMax / xMin);
        if (!(decades != 0.0) || !std::isfinite(decades))
            return plot.left;
        return plot.left + std::log(x / xMin) * span / decades;
    }
    if (xMax == xMin)
        return plot.left;
    return plot.left + span * (x - xMin) / (xMax - xMin);
}

double ZvGraphPlotter::pixelToX(double p) const
{
    const double span = plot.right - plot.left;
    if (span == 0.0)
        return xMin;
    if (xScaleMode != 0)
        return xMin * std::exp(std::log(xMax / xMin) * (p - plot.left) / span);
    return xMin + (xMax - xMin) * (p - plot.left) / span;
}

double ZvGraphPlotter::yToPixel(double y) const
{
    // Rows grow downwards, so yMin is at the bottom. On a logarithmic axis with positive limits, y
    // = 0 gives an infinite row and a negative y gives NaN; the curve functions clamp the first
    // and leave a gap for the second.
    const double span = plot.bottom - plot.top;
    if (yLogScale)
    {
        const double decades = std::log(yMax / yMin);
        if (!(decades != 0.0) || !std::isfinite(decades))
            return plot.bottom;
        return plot.bottom - std::log(y / yMin) * span / decades;
    }
    if (yMax == yMin)
        return plot.bottom;
    return plot.bottom - span * (y - yMin) / (yMax - yMin);
}

double ZvGraphPlotter::pixelToY(double p) const
{
    const double span = plot.bottom - plot.top;
    if (span == 0.0)
        return yMin;
    if (yLogScale)
        return yMin * std::exp(std::log(yMax / yMin) * (plot.bottom - p) / span);
    return yMin + (yMax - yMin) * (plot.bottom - p) / span;
}

std::int32_t ZvGraphPlotter::plotColumnCount() const
{
    const double width = plot.right - plot.left;
    // Written so that a NaN width also gives 0. The cap of a million keeps the conversion to int32
    // in range; a width of 300.7 gives 300 columns.
    if (!(width > 0.0) || !std::isfinite(width))
        return 0;
    return std::int32_t(std::min(width, 1.0e6));
}

std::unique_ptr<double[]> ZvGraphPlotter::allocateColumnArray() const
{
    // Zero-filled, and as long as what sampleFunction writes for a count of 0, provided plot has
    // not changed in between.
    return std::make_unique<double[]>(std::size_t(plotColumnCount()));
}

void ZvGraphPlotter::label(LabelFormatter formatter, double value, double x, double y, int hAlign, int vAlign)
{
    char text[kLabelBufferSize] = {};
    if (formatter != nullptr)
        formatter(value, text);
    else
        std::snprintf(text, sizeof text, "%g", value);
    // Ends the text even if a formatter has filled the whole buffer.
    text[kLabelBufferSize - 1] = 0;
    target->setColor(colours[LabelColour]);
    target->drawText(text, x, y, hAlign, vAlign);
    target->setColor(colours[FrameColour]);
}

void ZvGraphPlotter::horizontalLine(double row, double tickLength)
{
    if (yGridLines)
    {
        target->setColor(colours[GridColour]);
        target->drawLine(plot.left, row - 1, plot.right - 2, row - 1, true);
        target->setColor(colours[FrameColour]);
    }
    if (yTicks)
        target->drawLine(plot.left, row - 1, plot.left + tickLength, row - 1, true);
}

void ZvGraphPlotter::verticalLine(double column, double tickLength)
{
    if (xGridLines)
    {
        target->setColor(colours[GridColour]);
        target->drawLine(column, plot.bottom - 1, column, plot.top + 1, true);
        target->setColor(colours[FrameColour]);
    }
    if (xTicks)
        target->drawLine(column, plot.bottom - 1, column, plot.bottom - tickLength, true);
}

void ZvGraphPlotter::drawGrid()
{
    if (target == nullptr)
        return;
    updatePlotRect();
    const double width = xPixelMax - xPixelMin;
    // A width of 600 gives ticks of 6 and 3 pixels; below 200 the minimums of 2 and 1 apply.
    const double major = std::max(2.0, 0.01 * width);
    const double minor = std::max(1.0, 0.005 * width);

    target->setArea({ yPixelMin, xPixelMin, yPixelMax, xPixelMax });
    target->setLineWidth(gridLineWidth);
    if (backgroundEnabled)
    {
        target->setColor(colours[BackgroundColour]);
        target->fillRect(plot);
    }
    target->setColor(colours[FrameColour]);
    if (backgroundEnabled)
        target->drawRect(plot);

    // Horizontal lines: logarithmic y only (no display asks for a linear y grid).
    if (yLogScale && yGridStep != 0.0 && growsMultiplicatively(yGridStart, yGridStep))
    {
        int lines = 0;
        for (double b = yGridStart; b < yMax && lines < kMaxGridLines; b *= yGridStep, ++lines)
        {
            const double D = yToPixel(b);
            if (plot.top + 1 < D && D < plot.bottom)
                horizontalLine(D, major);
            if (labelsInside)
            {
                if (lines > 0)
                    label(yLabelFormatter, yLabelScale * b, plot.left + major + 1, D - 1, 0, 1);
            }
            else
                label(yLabelFormatter, yLabelScale * b, plot.left - 3, D, 2, 1);
            if (yMinorStep != 0.0 && growsMultiplicatively(b, yMinorStep))
            {
                int minors = 0;
                // Starts one minor step above b, which has had its major line.
                for (double e = yMinorStep * b; e < b * yGridStep && minors < kMaxGridLines;
                     e *= yMinorStep, ++minors)
                {
                    const double F = yToPixel(e);
                    if (plot.top + 1 < F && F < plot.bottom)
                        horizontalLine(F, minor);
                }
            }
        }
    }

    if (referenceLineEnabled)
    {
        const double D = yToPixel(referenceValue);
        if (plot.top + 1 < D && D < plot.bottom)
        {
            target->setColor(colours[FrameColour]);
            target->drawLine(plot.left, D - 1, plot.right - 2, D - 1, true);
        }
    }

    // Vertical lines: logarithmic x only.
    if (xGridStep != 0.0 && (xScaleMode == 1 || xScaleMode == 2) && growsMultiplicatively(xMin, xGridStep))
    {
        int lines = 0;
        for (double d = xMin; d < xMax && lines < kMaxGridLines; d *= xGridStep, ++lines)
        {
            const double E = xToPixel(d);
            if (plot.left + 1 < E && E < plot.right)
                verticalLine(E, major);
            if (labelsInside)
            {
                // The first line is at xMin, on the left edge, so its label is left out when
                // labels are inside.
                if (lines > 0)
                    label(xLabelFormatter, xLabelScale * d, E, plot.bottom - major - 1, 1, 2);
            }
            else
                label(xLabelFormatter, xLabelScale * d, E, plot.bottom + 2, 1, 0);
            if (xMinorStep == 0.0)
                continue;
            const double next = d * xGridStep;
            if (xScaleMode == 2)
            {
                // Mode 2 puts minor lines at whole multiples of d: with d = 100 and a grid step of
                // 10 they fall at 200, 300 and so on up to 900.
                for (int k = 2; k < kMaxGridLines; ++k)
                {
                    const double f = k * d;
                    if (!(f < next && f < xMax))
                        break;
                    verticalLine(xToPixel(f), minor);
                }
            }
            else if (growsMultiplicatively(d, xMinorStep))
            {
                int minors = 0;
                for (double f = d; f < xMax && f < next && minors < kMaxGridLines; f *= xMinorStep, ++minors)
                    verticalLine(xToPixel(f), minor);
            }
        }
    }
}

void ZvGraphPlotter::plotValues(int count, const double* values)
{
    if (target == nullptr || count <= 0 || values == nullptr)
        return;
    // A value covers one step of width: 3 values over 300 pixels start at 0, 100 and 200, and the
    // last is carried on level to 300 after the loop.
    const double step = (plot.right - plot.left) / count;
    // Rows are held just outside the clip, so steep or infinite values run out of view without
    // huge coordinates.
    const double low = plot.top - 3, high = plot.bottom + 2 - gridLineWidth;
    target->clipTo({ plot.top, plot.left, plot.bottom - 1 - gridLineWidth, plot.right - 1 - gridLineWidth });
    target->setColor(colours[CurveColour]);
    target->setLineWidth(curveLineWidth);
    target->beginPath();
    double x0 = plot.left;
    double y0 = yToPixel(values[0]) - 1;
    for (int i = 1; i < count; ++i)
    {
        const double y1 = yToPixel(values[i]) - 1;
        if (!std::isnan(y0) && !std::isnan(y1))
        {
            const double a = clampRow(y0, low, high), b = clampRow(y1, low, high);
            // A stretch with both ends at the lower limit lies below the clip and is left out.
            if (!(a == b && a == high))
                target->drawLine(x0, a, x0 + step, b, false);
        }
        x0 += step;
        y0 = y1;
    }
    if (!std::isnan(y0))
    {
        const double a = clampRow(y0, low, high);
        if (a != high)
            target->drawLine(x0, a, x0 + step, a, false);
    }
    target->strokePath();
    target->setLineWidth(1.0);
    target->restoreClip();
}

void ZvGraphPlotter::sampleFunction(ZvPlotFunction f, int count, bool toPixels, double* out, void* userData) const
{
    if (out == nullptr)
        return;
    if (count == 0)
        count = plotColumnCount();
    if (count <= 0)
        return;
    const double step = (plot.right - plot.left) / count;
    for (int i = 0; i < count; ++i)
    {
        const double v = f(pixelToX(plot.left + i * step), userData);
        // Rows come out one pixel up, like the curves. For plotValues ask for plain values, since
        // it converts them itself.
        out[i] = toPixels ? yToPixel(v) - 1 : v;
    }
}

void ZvGraphPlotter::plotFunction(ZvPlotFunction f, int count, void* userData)
{
    if (target == nullptr)
        return;
    if (count == 0)
        count = plotColumnCount();
    if (count <= 0)
        return;
    const double step = (plot.right - plot.left) / count;
    const double low = plot.top - 3, high = plot.bottom + 2 - gridLineWidth;
    const bool fill = target->getFillBeforeStroke();
    // For a filled curve the path begins and ends on the row of value 1, so the fill lies between
    // the curve and that row. The closing edges at plot.left - 4 and plot.right + 1 fall outside
    // the clip.
    const double unityRow = yToPixel(1.0) - 1;
    target->clipTo({ plot.top, plot.left + 1, plot.bottom - gridLineWidth, plot.right - gridLineWidth });
    target->setColor(colours[CurveColour]);
    target->setLineWidth(curveLineWidth);
    target->beginPath();
    double y0 = yToPixel(f(pixelToX(plot.left), userData)) - 1;
    if (fill && !std::isnan(y0))
        target->drawLine(plot.left - 4, unityRow, plot.left - 4, clampRow(y0, low, high), false);
    for (int i = 1; i < count; ++i)
    {
        const double p = plot.left + i * step;
        const double y1 = yToPixel(f(pixelToX(p), userData)) - 1;
        if (!std::isnan(y0) && !std::isnan(y1))
            target->drawLine(p - step, clampRow(y0, low, high), p, clampRow(y1, low, high), false);
        y0 = y1;
    }
    // The loop ends at sample count - 1; one more sample, taken a pixel before the right edge,
    // carries the curve to plot.right. f is thus called count + 1 times.
    const double yEnd = yToPixel(f(pixelToX(plot.right - 1), userData)) - 1;
    if (!std::isnan(y0) && !std::isnan(yEnd))
    {
        target->drawLine(plot.left + (count - 1) * step, clampRow(y0, low, high), plot.right,
                         clampRow(yEnd, low, high), false);
        if (fill)
            target->drawLine(plot.right, clampRow(yEnd, low, high), plot.right + 1, unityRow, false);
    }
    target->strokePath();
    target->setLineWidth(1.0);
    target->restoreClip();
}
