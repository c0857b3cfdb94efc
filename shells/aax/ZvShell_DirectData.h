#pragma once

// The AAX direct-data object of the product: on the host's timer it reads the meter values (and analysis
// blocks, which the product has none of) out of the algorithm's DSP state into the data model object, and
// writes the meter hand-shake counter back. Every access is checked against the DSP state's size first.
// Thread: the host's timer thread, never concurrently with the data model's EffectInit.

#include "platform/aax/AAX_CEffectDirectData.h"

#include <cstdint>

class ZvShell_EffectParameters;

class ZvShell_DirectData final : public AAX_CEffectDirectData
{
public:
    // Factory registered with the description: a new object, nullptr when it cannot be made.
    static AAX_CEffectDirectData* Create();

    std::uint32_t getUpdateCounter() const { return updateCounter; }

protected:
    AAX_Result Initialize_PrivateDataAccess() override;
    AAX_Result TimerWakeup_PrivateDataAccess(AAX_IPrivateDataAccess* access) override;

private:
    ZvShell_EffectParameters* effect = nullptr;
    std::uint32_t updateCounter = 0;
};
