#include "presets/midi/ZvMidiControl.h"

#include "core/framework/ZvModuleConstants.h"
#include "presets/midi/ZvMidiEventSource.h"
#include "presets/midi/ZvParameterTargetRegistry.h"

void registerMidiControl()
{
    eventSourceMaker() = &makeMidiEventSource;
    ZvParameterTargetRegistryHooks& hooks = parameterTargetRegistryHooks();
    hooks.registerTarget = &ZvParameterTargetRegistry::registerParameterTarget;
    hooks.unregisterTarget = &ZvParameterTargetRegistry::unregisterParameterTarget;
    hooks.targetGoingAway = &ZvParameterTargetRegistry::targetGoingAway;
    registerModuleRelease(&ZvParameterTargetRegistry::release);
}
