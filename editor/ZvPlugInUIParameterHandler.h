#pragma once

// Brings the plug-in side's value notices to the editor on the message thread: at once when a notice arrives
// there, otherwise through a pre-sized array of values with dirty bits that a 30 Hz tick drains in
// ascending index order as one ParametersChanged. The newest value of an index always wins: a direct
// delivery clears what waits for the same index. A change that came as a whole state (flag 1: preset,
// snapshot, host state) is followed by ParameterChanged(-1, 0), so the editor's host view refreshes what
// depends on the whole state (the preset readout).
//
// Threads: parameterChanged and parametersChanged may run on any thread, the audio thread included (VST3
// offline processing, hosts that set values from their render call): off the message thread they take no
// lock and allocate nothing. sampleRateChanged and plugInGoingAway are forwarded on the calling thread.
// Construction, destruction and the tick run on the message thread.

#include "core/framework/VekParameterHandler.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IZvPlugInUI;

class ZvPlugInUIParameterHandler : public VekParameterHandler, private juce::Timer
{
public:
    // Message thread: room for every parameter of `plugIn` (an index outside it from another thread is
    // dropped); the tick runs while the handler exists.
    ZvPlugInUIParameterHandler(IVekPlugIn* plugIn, IZvPlugInUI* editor);
    // Message thread: stops the tick; whatever waits is dropped.
    ~ZvPlugInUIParameterHandler() override;

    // Calling thread: the editor's SetSampleRate.
    void sampleRateChanged(const double& rate) override;
    // Calling thread: the editor's PlugInGoingAway.
    void plugInGoingAway() override;
    // Any thread: delivered at once on the message thread, else stored for the next tick.
    void parameterChanged(int index, double value, std::uint8_t flag) override;
    void parametersChanged(int count, const std::int32_t* indices, const double* values, std::uint8_t flag) override;

    // Message thread: delivers what waits as one batch (what the 30 Hz tick does); nothing when nothing waits.
    void deliverPending();
    // Message thread: while on, the handler's own timer rests and the caller's 30 Hz tick calls deliverPending
    // (the shell view's tick, which follows the display's frames and so shares their wake-ups).
    void setTickedByCaller(bool on);
    bool isTickedByCaller() const { return tickedByCaller; }
    // Any thread: whether a value waits.
    bool hasPending() const;

    static constexpr int kTickHz = 30;

private:
    void timerCallback() override { deliverPending(); }
    void store(int index, double value);
    void forget(int index);

    IZvPlugInUI* const editor;
    const int capacity;
    std::unique_ptr<std::atomic<double>[]> values;
    std::unique_ptr<std::atomic<std::uint64_t>[]> dirty;
    const int dirtyWords;
    std::atomic<bool> wholeState{false};
    bool tickedByCaller = false;
    // Message thread: the batch arrays, sized once.
    std::vector<std::int32_t> batchIndices;
    std::vector<double> batchValues;
};
