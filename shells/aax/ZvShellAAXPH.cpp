/*
 * Passes a changed index to the owner for reporting, dropping nested calls for it.
 */
#include "shells/aax/ZvShellAAXPH.h"

#include "core/framework/IVekPlugIn.h"
#include "shells/aax/ZvShell_EffectParameters.h"

ZvShellAAXPH::ZvShellAAXPH(IVekPlugIn* plugIn, ZvShell_EffectParameters* owner)
    : VekParameterHandler(plugIn), owner(owner)
{
}

void ZvShellAAXPH::parameterChanged(int index, double, std::uint8_t)
{
    if (getPlugIn() == nullptr)
        return;
    // First use inserts false; map references survive insertions made by nested calls.
    bool& busy = guard[index];
    if (busy)
        return;
    busy = true;
    owner->reportPlugInChange(index);
    guard[index] = false;
}
