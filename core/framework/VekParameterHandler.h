#pragma once

#include <cstdint>
#include <memory>

class IVekPlugIn;

// Listener for the notices of one plug-in instance: sample rate and block size, parameter touch and
// release, value changes and the plug-in going away. Registered with the plug-in's environment, which
// calls it on the message thread; parameterChanged / parametersChanged may also arrive on the audio
// thread (VST3 offline processing), where an override must not allocate, lock or log. The base ignores
// every notice and allocates nothing; derived handlers override what they need. The flag of a change is 1 when it came as a whole state (preset, snapshot apply, store or copy),
// 0 for single values.
class VekParameterHandler
{
public:
    explicit VekParameterHandler(IVekPlugIn* plugIn);
    // Leaves the environment untouched: the owner removes the handler before deleting it.
    virtual ~VekParameterHandler();

    VekParameterHandler(const VekParameterHandler&) = delete;
    VekParameterHandler& operator=(const VekParameterHandler&) = delete;

    // The plug-in whose notices the handler receives (not owned); the environment orders handlers by it.
    virtual IVekPlugIn* getPlugIn() const;
    virtual void sampleRateChanged(const double& rate);
    virtual void plugInGoingAway();
    virtual void parameterTouched(int index);
    virtual void parameterReleased(int index);
    virtual void parameterChanged(int index, double value, std::uint8_t flag);
    // Calls parameterChanged for each pair, in order, with the same flag; count 0 calls nothing.
    virtual void parametersChanged(int count, const std::int32_t* indices, const double* values, std::uint8_t flag);
    virtual void blockSizeChanged(int size);

private:
    IVekPlugIn* const plugIn;
};

// A base handler for the plug-in; the environment uses one as the search key among its handlers.
std::unique_ptr<VekParameterHandler> createParameterHandler(IVekPlugIn* plugIn);
