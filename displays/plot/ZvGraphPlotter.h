#pragma once

// Maps data coordinates (linear or logarithmic per axis) to pixels inside an inset plot rectangle, draws the
// grid with ticks and labels, and plots curves given as value arrays or as functions sampled once per pixel
// column, all through a ZvDrawingTarget. A plain record: a graph widget embeds one, sets it up when it lays
// itself out and points it at a fresh target on every paint.
//
// Multiplicative grid loops run only for a start above 0 and a factor above 1, and at most
// kMaxGridLines times; a degenerate range maps every value to the near edge; NaN values leave gaps.
//
// Thread: message thread only (paint).

#include "displays/plot/ZvDrawingTarget.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// A non-owning reference to a callable double(double x, void* userData); no allocation per paint.
class ZvPlotFunction
{
public:
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ZvPlotFunction>>>
    ZvPlotFunction(F&& f) // NOLINT: implicit on purpose, like a function reference
        : object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call([](void* o, double x, void* userData) {
              return double((*static_cast<std::remove_reference_t<F>*>(o))(x, userData));
          })
    {
    }
    double operator()(double x, void* userData) const { return call(object, x, userData); }

private:
    void* object;
    double (*call)(void*, double, void*);
};

class ZvGraphPlotter
{
public:
    using LabelFormatter = void (*)(double value, char* text);
    static constexpr int kLabelBufferSize = 100;
    static constexpr int kMaxGridLines = 1000;

    enum Colour { GridColour = 0, CurveColour = 1, FrameColour = 2, BackgroundColour = 3, LabelColour = 4 };

    void setTarget(ZvDrawingTarget* t) { target = t; }
    void setDataRangeX(double min, double max) { xMin = min; xMax = max; }
    void setDataRangeY(double min, double max) { yMin = min; yMax = max; yGridStart = min; }
    void setYGridStart(double v) { yGridStart = v; }
    void setPixelRangeX(double min, double max);
    void setPixelRangeY(double min, double max);
    void setInsetEnabled(int v) { insetEnabled = v; }
    void setBackgroundEnabled(int v) { backgroundEnabled = v; }
    void setLabelsInside(int v) { labelsInside = v; }
    void setXScaleMode(int v) { xScaleMode = v; }
    void setYLogScale(int v) { yLogScale = v; }
    void setXGridStep(double v) { xGridStep = v; }
    void setYGridStep(double v) { yGridStep = v; }
    void setXMinorStep(double v) { xMinorStep = v; }
    void setYMinorStep(double v) { yMinorStep = v; }
    void setXGridLines(int v) { xGridLines = v; }
    void setYGridLines(int v) { yGridLines = v; }
    void setXTicks(int v) { xTicks = v; }
    void setYTicks(int v) { yTicks = v; }
    void setReferenceLine(double v) { referenceValue = v; referenceLineEnabled = 1; }
    void setXLabelScale(double v) { xLabelScale = v; }
    void setYLabelScale(double v) { yLabelScale = v; }
    void setXLabelFormatter(LabelFormatter f) { xLabelFormatter = f; }
    void setYLabelFormatter(LabelFormatter f) { yLabelFormatter = f; }
    void setGridLineWidth(double v) { gridLineWidth = v; }
    void setCurveLineWidth(double v) { curveLineWidth = v; }
    void setGridColour(const ZvRgba& c) { colours[GridColour] = c; }
    void setCurveColour(const ZvRgba& c) { colours[CurveColour] = c; }
    void setFrameColour(const ZvRgba& c) { colours[FrameColour] = c; }
    void setBackgroundColour(const ZvRgba& c) { colours[BackgroundColour] = c; }
    void setLabelColour(const ZvRgba& c) { colours[LabelColour] = c; }

    // The plot rectangle from the pixel area, inset by insetFraction of each side's length when enabled.
    void updatePlotRect();
    const ZvPlotRect& getPlotRect() const { return plot; }
    double getAspect() const { return aspect; }

    double xToPixel(double x) const;
    double pixelToX(double p) const;
    double yToPixel(double y) const;
    double pixelToY(double p) const;

    // Whole pixel columns of the plot (0 when it has no width).
    std::int32_t plotColumnCount() const;
    // A new array of plotColumnCount doubles, owned by the caller.
    std::unique_ptr<double[]> allocateColumnArray() const;

    void drawGrid();
    void plotValues(int count, const double* values);
    // out[i] = f at column i (count 0: one per column), as pixel rows when toPixels.
    void sampleFunction(ZvPlotFunction f, int count, bool toPixels, double* out, void* userData) const;
    void plotFunction(ZvPlotFunction f, int count, void* userData);

    double xMin = 0.0, xMax = 100.0;
    double yMin = 0.0, yMax = 1.0, yGridStart = 0.0;
    double xPixelMin = 0.0, xPixelMax = 1000.0, yPixelMin = 0.0, yPixelMax = 2000.0 / 3.0;
    double insetFraction = 0.1;
    double xGridStep = 0.0, yGridStep = 0.0, xMinorStep = 0.0, yMinorStep = 0.0;
    double referenceValue = 0.0;
    std::int32_t referenceLineEnabled = 0;
    double aspect = (2000.0 / 3.0) / 1000.0;
    std::int32_t xScaleMode = 0; // 0 linear, 1 log with multiplicative minor steps, 2 log with 2d, 3d, ...
    std::int32_t yLogScale = 0;
    std::int32_t xGridLines = 0, yGridLines = 0;
    std::int32_t xTicks = 1, yTicks = 1;
    double xLabelScale = 1.0, yLabelScale = 1.0;
    ZvRgba colours[5] = { { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0, 1 } };
    std::int32_t insetEnabled = 1, backgroundEnabled = 1, labelsInside = 0;
    ZvDrawingTarget* target = nullptr;
    ZvPlotRect plot;
    LabelFormatter xLabelFormatter = nullptr, yLabelFormatter = nullptr;
    double gridLineWidth = 1.0, curveLineWidth = 1.0;

private:
    void horizontalLine(double row, double tickLength);
    void verticalLine(double column, double tickLength);
    void label(LabelFormatter formatter, double value, double x, double y, int hAlign, int vAlign);
};
