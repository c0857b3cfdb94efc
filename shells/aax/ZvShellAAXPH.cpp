#include "shells/aax/ZvShellAAXPH.h"

#include "core/framework/IVekPlugIn.h"
#include "shells/aax/ZvShell_EffectParameters.h"

ZvShellAAXPH::ZvShellAAXPH(IVekPlugIn* plugIn, ZvShell_EffectParameters* owner)
    : VekParameterHandler(plugIn), owner(owner)
{
}

void ZvShellAAXPH::parameterChanged(int index, double value, std::uint8_t flag)
{
    if (flag == 0 || getPlugIn() == nullptr)
        return;
    bool& busy = guard[index];
    if (busy)
        return;
    busy = true;
    owner->reportValueToHost(getPlugIn()->getParameterId(index), value);
    guard[index] = false;
}
