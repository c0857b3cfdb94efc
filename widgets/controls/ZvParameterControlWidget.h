#pragma once

// The base of every continuous control bound to one parameter: a normalised position mapped to values through
// one of five curves, drags, fine drags, wheel turns and modifier clicks inside edit gestures, typed entry and
// the ephemeral value readout.
//
// Threads: message thread only.

#include "widgets/base/ZvWidget.h"
#include "widgets/controls/ZvParameterTextTransformer.h"

#include <memory>

class ZvEphemeralReadout;

class ZvParameterControlWidget : public ZvWidget, public juce::Timer
{
public:
    ZvParameterControlWidget();
    ~ZvParameterControlWidget() override;

    // --- Curves (pure; any NaN or division by zero falls back to a finite answer) ------------------------
    double ValueToPosition(double value) const;
    double PositionToValue(double position) const;
    double QuantizeValue(double value) const;

    virtual void SetCurveFactor(float factor) { curveFactor = factor; }
    virtual double GetCurveFactor() { return curveFactor; }
    virtual bool IsInteractive(const juce::MouseEvent&) { return isEnabled(); }
    virtual void UpdateMeterDisplay() {}
    virtual void NudgePosition(float delta, bool smooth, bool inertial);

    void SetValueCurve(int mode);
    int GetValueCurve() const { return curveMode; }
    void SetTextTransformer(ZvParameterTextTransformer* transformer);
    ZvParameterTextTransformer& GetTextTransformer() { return *transformer; }
    void SetEphemeralReadoutOptions(bool show, bool below);
    void SetPosition(double position, bool notify);
    float GetPosition() const { return std::isfinite(position) ? position : 0.0f; }
    void SetWheelAxes(bool horizontal, bool vertical);
    ZvEphemeralReadout* GetEphemeralReadout() const { return readout; }
    bool IsDragging() const { return dragging; }

    // --- Widget overrides --------------------------------------------------------------------------------
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void timerCallback() override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void SetDataSource(unsigned int slot, const void* source) override;
    void ParameterChanged() override { UpdateMeterDisplay(); }
    void SetValueFromText(const juce::String& text) override;
    int GetNumTextFields() override { return 1; }
    juce::String GetValueText(unsigned int slot) override;
    void SetDisplayScale(double x) override { displayScale = x; }
    void SetDisplayOffset(double x) override { displayOffset = x; }
    void SetDisplayStep(double x) override { displayStep = x; }
    void SetIncrement(double x) override { increment = x; }
    void Increment(bool fine) override;
    void Decrement(bool fine) override;
    void SetDefaultValue(double value, unsigned int slot = 0) override;
    void SetMinValue(double value, unsigned int slot = 0) override;
    void SetMaxValue(double value, unsigned int slot = 0) override;
    double GetDefaultValue(unsigned int slot = 0) override;
    double GetMinValue(unsigned int slot = 0) override;
    double GetMaxValue(unsigned int slot = 0) override;
    double GetDisplayedValue(unsigned int slot) override;
    double GetIncrement() const { return increment; }

    // The slot-state overlay colour: 0 none, 1 yellow, 2 green, 3 blue, other red, at alpha 0.25.
    static juce::Colour stateColour(int value);

protected:
    int GetDragDistance(const juce::MouseEvent& e) const;
    int GetVerticalDragDistance(const juce::MouseEvent& e) const;
    // Re-anchors the drag when the Ctrl state differs from the fine flag.
    void ReanchorIfFineChanged(const juce::MouseEvent& e);
    void paintStateOverlay(juce::Graphics& g);
    const void* GetDataSource() const { return dataSource; }
    void releaseReadout();

    float position = 0.5f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.5f;
    float dragStartPosition = 0.0f;
    juce::Point<int> dragStartPoint;
    bool fine = false;
    bool dragging = false;

private:
    void setBound(float& bound, double value);
    void beginWheelGesture();

    float curveFactor = 1.0f;
    double displayScale = 1.0;
    double displayOffset = 0.0;
    double displayStep = static_cast<double>(0.01f);
    double increment = 5.0;
    bool horizontalWheel = true;
    bool verticalWheel = true;
    int curveMode = 0;
    bool showReadout = false;
    bool readoutBelow = true;
    // A wheel gesture of its own: a wheel turn during a drag must not end the drag's gesture.
    bool wheelGestureOpen = false;
    const void* dataSource = nullptr;
    std::unique_ptr<ZvParameterTextTransformer> transformer;
    ZvEphemeralReadout* readout = nullptr;
    juce::Component::SafePointer<juce::Component> readoutGuard;
};
