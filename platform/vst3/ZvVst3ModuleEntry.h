#pragma once

#include "platform/vst3/ZvVst3Sdk.h"

// The Linux module entry points a VST3 host calls after loading the module and before unloading it.
// Exported with default visibility; GetPluginFactory is exported by the module that defines it.
extern "C"
{
    SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
    SMTG_EXPORT_SYMBOL bool ModuleExit();
}

namespace Zv::Vst3
{
// The handle that the host passed to the first ModuleEntry; null outside entry and exit.
void* moduleHandle();
// Number of ModuleEntry calls not yet matched by ModuleExit.
int moduleEntryCount();

// Work to undo at the last ModuleExit (stop timers and threads, free process-wide objects), run in reverse
// order of registration and then forgotten. A hook must not throw; one that does is skipped.
// Host's loading thread; false when the hook cannot be stored.
bool addModuleExitHook(void (*hook)());
}
