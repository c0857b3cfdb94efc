/*
 * Keeps the pointer to the instance's data model object between Initialize and Uninitialize and
 * forwards host calls to the protected hooks. Construction and destruction keep the module's live
 * object count in balance.
 */
#include "platform/aax/AAX_CEffectDirectData.h"

#include "platform/aax/AAX_LiveObjects.h"

AAX_CEffectDirectData::AAX_CEffectDirectData() { aaxLiveObjects().fetch_add(1); }
AAX_CEffectDirectData::~AAX_CEffectDirectData() { aaxLiveObjects().fetch_sub(1); }

AAX_Result AAX_CEffectDirectData::Initialize(AAX_CEffectParameters* parameters)
{
    // Stored before the hook runs, so an override can already use GetEffectParameters; the hook's
    // result goes back to the host.
    effectParameters = parameters;
    return Initialize_PrivateDataAccess();
}

AAX_Result AAX_CEffectDirectData::Uninitialize()
{
    effectParameters = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::TimerWakeup(AAX_IPrivateDataAccess* access)
{
    if (access == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return TimerWakeup_PrivateDataAccess(access);
}
