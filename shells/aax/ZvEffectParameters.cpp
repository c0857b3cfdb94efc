/*
 * Keeps the preset copy, the pending flag and the analysis memory for derived adapters.
 */
#include "shells/aax/ZvEffectParameters.h"

void ZvEffectParameters::setGenericPreset(const ZvGenericPreset* preset)
{
    keptPreset = preset != nullptr ? std::make_unique<ZvGenericPreset>(*preset) : nullptr;
}

void ZvEffectParameters::setCoefficientsPendingIfTable()
{
    if (descriptorTable != nullptr)
        coefficientsPending = true;
}

void ZvEffectParameters::setAnalysisBlockCount(int count)
{
    if (count < 0 || count == analysisBlockCount)
        return;
    // Two blocks take 2 * 8708 = 17416 bytes; pointers from getAnalysisBlocks go stale here.
    analysisBlocks.assign(std::size_t(count) * kAnalysisBlockBytes, 0);
    analysisBlocks.shrink_to_fit();
    analysisBlockCount = count;
}
