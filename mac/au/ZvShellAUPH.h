#pragma once

// The Audio Unit shell's parameter handler: tells the host about every value the plug-in changes itself and
// the host does not hold yet (presets, snapshots, blend, links, MIDI control), one AUParameterListenerNotify
// each, guarded against a notice re-entering on the same thread.
// Thread: the host's main thread (the guard is a plain flag).

#include "core/framework/VekParameterHandler.h"

class ZvShellAU;

class ZvShellAUPH final : public VekParameterHandler
{
public:
    ZvShellAUPH(IVekPlugIn* plugIn, ZvShellAU* owner);

    void parameterChanged(int index, double value, std::uint8_t flag) override;
    void parametersChanged(int count, const std::int32_t* indices, const double* values, std::uint8_t flag) override;

private:
    ZvShellAU* owner;
};
