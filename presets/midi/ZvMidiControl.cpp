#include "presets/midi/ZvMidiControl.h"

#include "core/framework/ZvModuleConstants.h"
#include "presets/midi/ZvMidiEventSource.h"
#include "presets/midi/ZvParameterTargetRegistry.h"

void registerMidiControl()
{
    // Written once: every later caller, on any thread, sees them made and writes nothing.
    static const bool installed = [] {
        eventSourceMaker() = &makeMidiEventSource;
        ZvParameterTargetRegistryHooks& hooks = parameterTargetRegistryHooks();
        hooks.registerTarget = &ZvParameterTargetRegistry::registerParameterTarget;
        hooks.unregisterTarget = &ZvParameterTargetRegistry::unregisterParameterTarget;
        hooks.targetGoingAway = &ZvParameterTargetRegistry::targetGoingAway;
        return true;
    }();
    (void)installed;
    // Again after a module exit released everything (the registration list is locked).
    registerModuleRelease(&ZvParameterTargetRegistry::release);
}
