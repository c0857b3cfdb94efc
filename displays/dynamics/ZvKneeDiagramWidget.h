#pragma once

// Static transfer curves of dynamics processors on logarithmic level axes (0.0001 .. 1.1) with a red dot at
// the live input and output level. ZvKneeDiagramWidget: compressor curves from six slots (0 automatic
// make-up, 1 output gain dB, 2 threshold dB, 3 ratio, 4 knee blend, 5 mode: 3 selects mode 2, anything else
// mode 0); ZvGateKneeDiagramWidget starts as a gate; AMKneeDiagramWidget plots an attached dB-to-dB
// function. Grid, labels, diagonal and curve are cached; each tick repaints only the dot's old and new boxes.
// A level of 0, below 0 or not finite shows no dot.
//
// Thread: message thread only.

#include "displays/dynamics/KneeCurveModel.h"
#include "displays/plot/ZvGraphPlotter.h"

#include "widgets/base/ZvWidget.h"

#include <functional>

struct VekMeterRecord;

// The parts the knee diagrams share: plot, layout, cached static layer and the dot.
class ZvKneeDiagramBase : public ZvWidget
{
public:
    static constexpr double kAxisMin = 0.0001, kAxisMax = 1.1;

    void paint(juce::Graphics& g) override;
    void SetDataSource(unsigned int index, const void* record) override;
    void SetBufferedToImage(bool) override {}

    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    juce::Point<float> getDot() const { return dot; }
    ZvGraphPlotter& getPlotter() { return plotter; }
    // The curve's output for input x; false when there is no curve.
    virtual bool curve(double x, double& y) const = 0;

protected:
    ZvKneeDiagramBase();
    void configurePlot();
    void layOut(int left, int top);
    // Moves the dot to the plot position of input u and output w (no dot for levels that cannot be plotted).
    void moveDot(double u, double w);
    void invalidate();

    const VekMeterRecord* records[2] = { nullptr, nullptr };
    ZvRgba curveColour{ 0.0, 0.9375, 0.0, 1.0 };
    bool showLabels = true;
    float textScale = 1.0f;
    int pointsPerCurve = 0; // 0: one per pixel column

private:
    juce::Rectangle<int> plotBounds, bezelBounds;
    juce::Point<float> dot{ -10.0f, -10.0f };
    ZvGraphPlotter plotter;
    juce::Colour lastBaseColour;
};

class ZvKneeDiagramWidget : public ZvKneeDiagramBase
{
public:
    // style: red, green, blue, alpha 0..255 for the curve, or null for green.
    explicit ZvKneeDiagramWidget(const std::int32_t* style = nullptr);

    void resized() override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void ParameterChanged() override;
    void SetDefaultValue(double value, unsigned int slot = 0) override;
    void SetMinValue(double value, unsigned int slot = 0) override;
    void SetMaxValue(double value, unsigned int slot = 0) override;
    double GetDefaultValue(unsigned int slot = 0) override;
    double GetMinValue(unsigned int slot = 0) override;
    double GetMaxValue(unsigned int slot = 0) override;
    double GetDisplayedValue(unsigned int slot) override;

    bool curve(double x, double& y) const override;
    const KneeCurveModel& getModel() const { return model; }
    void SetShowLabels(bool on);

    static constexpr int kSlots = 6;

protected:
    KneeCurveModel model;

private:
    double current[kSlots] = { 0.0, 0.0, 0.0, 2.0, 0.0, 3.0 };
    double minimum[kSlots] = { 0.0, -60.0, -100.0, 1.0, 0.0, 0.0 };
    double maximum[kSlots] = { 1.0, 60.0, 0.0, 100.0, 1.0, 3.0 };
    double defaults[kSlots] = { 0.0, 0.0, 0.0, 2.0, 0.0, 3.0 };
};

class ZvGateKneeDiagramWidget : public ZvKneeDiagramWidget
{
public:
    explicit ZvGateKneeDiagramWidget(const std::int32_t* style = nullptr);
};

class AMKneeDiagramWidget : public ZvKneeDiagramBase
{
public:
    using Function = std::function<double(double inputDb)>;

    AMKneeDiagramWidget();

    void resized() override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void ParameterChanged() override;

    void SetFunction(Function f);
    bool curve(double x, double& y) const override;

private:
    Function function;
};
