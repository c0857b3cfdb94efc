#pragma once

// Draws the samples of an attached impulse source against time, as a level envelope in dB (120 dB down to
// full scale) or as a normalised waveform, with a 0.1 s time grid; a click switches between the two. A
// worker thread ("Impulse Thread") recomputes the source when a parameter changed and has the widget
// repainted, at most one update per paint. Ten slots, clamped and forwarded to the source.
//
// The destructor stops the worker before it deletes the source; paint skips the trace while an update runs.
//
// Thread: message thread, except run() (the worker).

#include "displays/impulse/ImpulseSource.h"

#include "widgets/base/ZvWidget.h"

#include <atomic>
#include <memory>

class ZvImpulseDisplayWidget : public ZvWidget, private juce::Thread, private juce::Timer
{
public:
    static constexpr int kSlots = 10;
    static constexpr int kStopTimeoutMs = 2000;

    ZvImpulseDisplayWidget();
    ~ZvImpulseDisplayWidget() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void SetParameterValue(unsigned int slot, double value, bool notify) override;
    void SetDefaultValue(double value, unsigned int slot = 0) override;
    void SetMinValue(double value, unsigned int slot = 0) override;
    void SetMaxValue(double value, unsigned int slot = 0) override;
    double GetDefaultValue(unsigned int slot = 0) override;
    double GetMinValue(unsigned int slot = 0) override;
    double GetMaxValue(unsigned int slot = 0) override;
    double GetDisplayedValue(unsigned int slot) override;
    void SetBufferedToImage(bool) override {}

    // Takes the source over (null detaches and deletes the old one).
    void SetSource(std::unique_ptr<ImpulseSource> source);
    void SetSampleRate(double rate) override { sampleRate = float(rate); }
    // 1 dB envelope, 0 waveform.
    int getDisplayMode() const { return displayMode; }
    void setDisplayMode(int mode);
    // Starts the worker and a timer that wakes it after parameter changes.
    void startUpdates(int timerMs = 50);
    juce::Rectangle<int> getPlotBounds() const { return plot; }
    // Samples per column and columns per 0.1 s of the current source (0, 0 without one).
    int samplesPerColumn() const;
    int columnsPerTenth() const;

private:
    void run() override;
    void timerCallback() override;
    void renderStatic();

    std::unique_ptr<ImpulseSource> source;
    juce::Rectangle<int> plot, bezel;
    float sampleRate = 44100.0f;
    float textScale = 1.0f;
    double current[kSlots] = {}, minimum[kSlots] = {}, maximum[kSlots] = {}, defaults[kSlots] = {};
    juce::Image staticLayer, traceLayer;
    bool staticDirty = true;
    int displayMode = 1;
    std::atomic<bool> repaintPending{ false };
    std::atomic<bool> parameterChanged{ false };
    juce::CriticalSection lock;
    juce::WaitableEvent paintFinished;
};
