#pragma once

// Base of an effect's direct-data object: the host creates one per instance through the registered factory,
// initialises it with the instance's data model object and wakes it on its timer thread with access to the
// instance's private data. Counts as a live object of the module.

#include "platform/aax/AAX_IHostInterfaces.h"

class AAX_CEffectParameters;

class AAX_CEffectDirectData
{
public:
    AAX_CEffectDirectData();
    virtual ~AAX_CEffectDirectData();
    AAX_CEffectDirectData(const AAX_CEffectDirectData&) = delete;
    AAX_CEffectDirectData& operator=(const AAX_CEffectDirectData&) = delete;

    // Host: stores the instance's data model object (not owned), then Initialize_PrivateDataAccess.
    AAX_Result Initialize(AAX_CEffectParameters* effectParameters);
    AAX_Result Uninitialize();
    // Host timer: TimerWakeup_PrivateDataAccess with the access (nullptr: -20004).
    AAX_Result TimerWakeup(AAX_IPrivateDataAccess* access);

protected:
    virtual AAX_Result Initialize_PrivateDataAccess() { return AAX_SUCCESS; }
    virtual AAX_Result TimerWakeup_PrivateDataAccess(AAX_IPrivateDataAccess*) { return AAX_SUCCESS; }
    AAX_CEffectParameters* GetEffectParameters() const { return effectParameters; }

private:
    AAX_CEffectParameters* effectParameters = nullptr;
};
