#pragma once

// The module's AAX entry points (C linkage, exported by a module that answers AAX hosts) and the
// description entry the effect defines. A host of this layer calls, in this order: ACFStartup,
// ACFGetSDKVersion, ACFRegisterPlugin (the effect describes itself into the host's collection), the
// registered factories, and at the end ACFCanUnloadNow and ACFShutdown. Thread: the host's loading thread.
// `hostUnknown` is the host's own context; this layer does not read it.

#include "platform/aax/AAX_IDescriptions.h"

#define AAX_EXPORT __attribute__((visibility("default")))

// Defined by the effect: describes it into the collection.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

extern "C"
{
    // Nothing to start: 0.
    AAX_EXPORT AAX_Result ACFStartup(void* hostUnknown);
    // Nothing to stop: 0.
    AAX_EXPORT AAX_Result ACFShutdown(void* hostUnknown);
    // AAX_StandInSdkVersion; -20004 for a null destination.
    AAX_EXPORT AAX_Result ACFGetSDKVersion(std::uint64_t* version);
    // GetEffectDescriptions into the host's collection.
    AAX_EXPORT AAX_Result ACFRegisterPlugin(void* hostUnknown, AAX_ICollection* collection);
    // The module registers no components beside its effect: -20009, *component cleared.
    AAX_EXPORT AAX_Result ACFRegisterComponent(void* hostUnknown, std::uint32_t index, void** component);
    // The factory the effect registers under `id` (AAX_eProcPtrID_*); -20009 (nullptr) when none.
    AAX_EXPORT AAX_Result ACFGetClassFactory(void* hostUnknown, AAX_CProcPtrID id, AAX_CProcPtr* factory);
    // 0 when no object of the module lives, else -20013.
    AAX_EXPORT AAX_Result ACFCanUnloadNow(void* hostUnknown);
}
