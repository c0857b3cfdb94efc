/*
 * One atomic counter, zero before any constructor runs, shared module-wide by reference.
 */
#include "platform/aax/AAX_LiveObjects.h"

#include "platform/aax/AAX_CEffectParameters.h"

std::atomic<int>& aaxLiveObjects()
{
    static constinit std::atomic<int> count{0};
    return count;
}

int AAX_LiveObjectCount() { return aaxLiveObjects().load(); }
