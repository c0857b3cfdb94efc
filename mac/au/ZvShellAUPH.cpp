/*
 * Single and batched changes take one path, which sends the host a notice naming the parameter but
 * not its value.
 */
#include "mac/au/ZvShellAUPH.h"

#include "core/framework/IVekPlugIn.h"
#include "mac/au/ZvShellAU.h"

#include <cstdio>

ZvShellAUPH::ZvShellAUPH(IVekPlugIn* plugIn, ZvShellAU* shell) : VekParameterHandler(plugIn), owner(shell) {}

void ZvShellAUPH::parameterChanged(int index, double, std::uint8_t)
{
    // The guard is tested first: takeHostNotice records the value as told, so it must not run for
    // a change that sends no notice.
    if (owner->notifyGuard || !owner->takeHostNotice(index))
        return;
    owner->notifyGuard = true;
    const AudioUnitParameter parameter {owner, getPlugIn()->getParameterId(index), kAudioUnitScope_Global, 0};
    const OSStatus status = AUParameterListenerNotify(nullptr, nullptr, &parameter);
    if (status != noErr)
        std::printf("Error calling AUParameterListenerNotify = %d\n", int(status));
    owner->notifyGuard = false;
}

void ZvShellAUPH::parametersChanged(int count, const std::int32_t* indices, const double* values, std::uint8_t flag)
{
    for (int i = 0; i < count; ++i)
        parameterChanged(indices[i], values[i], flag);
}
