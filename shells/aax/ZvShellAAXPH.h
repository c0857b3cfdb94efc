#pragma once

// The AAX shell's parameter handler: reports to the host every value the plug-in changes itself (presets,
// snapshots, blend, links, MIDI control) and the host does not hold yet, as touch, set-value request and
// release, each index guarded against re-entry when the host answers synchronously. Thread: the host's
// data-model thread or the module's message thread (the guard is not a lock).

#include "core/framework/VekParameterHandler.h"

#include <map>

class ZvShell_EffectParameters;

class ZvShellAAXPH final : public VekParameterHandler
{
public:
    ZvShellAAXPH(IVekPlugIn* plugIn, ZvShell_EffectParameters* owner);

    void parameterChanged(int index, double value, std::uint8_t flag) override;

private:
    ZvShell_EffectParameters* owner;
    std::map<int, bool> guard;
};
