// The module's AAX entry points over our stand-in layer (platform/aax/AAX_Entry.h).

#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_Entry.h"
#include "shells/aax/ZvShell_Describe.h"

// Passes the host's module calls on to the description code: registration goes to
// GetEffectDescriptions, and factory lookups go to effectFactory, the table the description itself
// registers from. Unloading is allowed once the count of live objects is zero.
extern "C"
{
AAX_EXPORT AAX_Result ACFStartup(void*) { return AAX_SUCCESS; }

AAX_EXPORT AAX_Result ACFShutdown(void*) { return AAX_SUCCESS; }

AAX_EXPORT AAX_Result ACFGetSDKVersion(std::uint64_t* version)
{
    if (version == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *version = AAX_StandInSdkVersion;
    return AAX_SUCCESS;
}

AAX_EXPORT AAX_Result ACFRegisterPlugin(void*, AAX_ICollection* collection)
{
    return GetEffectDescriptions(collection);
}

AAX_EXPORT AAX_Result ACFRegisterComponent(void*, std::uint32_t, void** component)
{
    if (component != nullptr)
        *component = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_EXPORT AAX_Result ACFGetClassFactory(void*, AAX_CProcPtrID id, AAX_CProcPtr* factory)
{
    // Tested first because the result is written even for an unknown id, which leaves nullptr
    // there and returns AAX_ERROR_UNIMPLEMENTED.
    if (factory == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *factory = effectFactory(id);
    return *factory != nullptr ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
}

AAX_EXPORT AAX_Result ACFCanUnloadNow(void*) { return AAX_LiveObjectCount() == 0 ? AAX_SUCCESS : AAX_ERROR_MODULE_IN_USE; }
}
