/*
 * On each timer wakeup, copies analysis blocks and meter values out of the algorithm's DSP state
 * into buffers of the data model object, then writes an incremented counter into that state.
 * Initialisation looks up the data model object once and keeps the pointer. The wakeup asks it for
 * the plug-in every time, so one created by a later EffectInit is used from the next tick. The
 * plug-in supplies the offsets, and a transfer is skipped when its offset is -1 or its range does
 * not fit.
 */
#include "shells/aax/ZvShell_DirectData.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/ZvShellAlgorithmContext.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "shells/aax/ZvEffectParameters.h"
#include "shells/aax/ZvShell_EffectParameters.h"

namespace
{
// Works in 64 bits so that adding an int offset and a size cannot overflow. With a state of 100
// bytes, 8 bytes at offset 92 fit, at offset 96 they do not.
bool fits(std::int64_t offset, std::int64_t size, std::int64_t stateSize)
{
    return offset >= 0 && size >= 0 && offset + size <= stateSize;
}
}

AAX_CEffectDirectData* ZvShell_DirectData::Create()
{
    try
    {
        return new ZvShell_DirectData();
    }
    catch (...)
    {
        return nullptr;
    }
}

AAX_Result ZvShell_DirectData::Initialize_PrivateDataAccess()
{
    effect = dynamic_cast<ZvShell_EffectParameters*>(GetEffectParameters());
    return AAX_SUCCESS;
}

AAX_Result ZvShell_DirectData::TimerWakeup_PrivateDataAccess(AAX_IPrivateDataAccess* access)
{
    IVekPlugIn* plugIn = effect != nullptr ? effect->getPlugIn() : nullptr;
    if (plugIn == nullptr)
        return AAX_SUCCESS;
    // Channels minus one is also how EffectInit picks the plug-in type: 0 for one input, 1 for
    // two.
    const auto stateSize = std::int64_t(groltDspStateSize(std::uint32_t(plugIn->getNumInputs() - 1)));
    constexpr auto block = std::int64_t(ZvEffectParameters::kAnalysisBlockBytes);
    AAX_Result result = AAX_SUCCESS;

    if (std::uint8_t* blocks = effect->getAnalysisBlocks())
    {
        const int count = effect->getAnalysisBlockCount();
        if (plugIn->hasAnalysisBuffers())
        {
            const int offsets[2] = { plugIn->getAnalysisBufferId(), plugIn->getAnalysisBufferId2() };
            for (int i = 0; i < count && i < 2; ++i)
                if (offsets[i] != -1 && fits(offsets[i], block, stateSize))
                    result = access->ReadPortDirect(kZvAlgorithmFieldDspState, std::uint32_t(offsets[i]),
                                                    std::uint32_t(block), blocks + std::size_t(i) * std::size_t(block));
        }
        else if (const int offset = plugIn->getAnalysisBufferId(); offset != -1 && fits(offset, block, stateSize))
            result = access->ReadPortDirect(kZvAlgorithmFieldDspState, std::uint32_t(offset), std::uint32_t(block),
                                            blocks);
    }

    std::vector<float>& meters = effect->getMeterValues();
    const int meterOffset = plugIn->getMeterSnapshotOffset(0);
    const auto meterBytes = std::int64_t(meters.size() * sizeof(float));
    if (!meters.empty() && meterOffset != -1 && fits(meterOffset, meterBytes, stateSize))
        result = access->ReadPortDirect(kZvAlgorithmFieldDspState, std::uint32_t(meterOffset),
                                        std::uint32_t(meterBytes), meters.data());

    if (const int request = plugIn->getMeterRequestOffset(); request != -1 && fits(request, 4, stateSize))
    {
        // Incremented before the write, so the first value sent is 1; after the largest 32-bit
        // value it wraps to 0.
        ++updateCounter;
        result = access->WritePortDirect(kZvAlgorithmFieldDspState, std::uint32_t(request), 4, &updateCounter);
    }
    return result;
}
