/*
 * Puts a product's type group behind the VST2 effect base. The constructor builds the group, picks
 * the first plug-in, then sizes the parameter tables and copies the codes and names out of that
 * plug-in's type. The base calls selectPlugInForChannels again before processing, and a changed
 * channel count swaps the plug-in while audio is held off. createEffectInstance runs both
 * construction steps and hands out a shell that holds a plug-in, or null.
 */
#include "shells/vst2/ZvShellVST.h"

#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvShellPlugInSwitch.h"
#include "presets/record/ZvGenericPreset.h"
#include "shells/common/ZvVst3ClassInfo.h"
#include "shells/common/ZvModuleMessageThread.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::int32_t kClassIdQuery = 0x73744341;      // 'stCA'
constexpr std::int32_t kClassIdQueryOther = 0x73744361; // 'stCa'
constexpr std::intptr_t kFuid = 0x46554944;             // 'FUID'

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}

ZvShellVST::ZvShellVST(Zv::Vst2::HostCallback host) : ZvShellVSTEffectBase(host)
{
    setFormatPlatformName("vst2");
    Zv::ZvModuleMessageThread::ScopedUiLock uiLock;
    typeGroup = createGroltPlugInTypeGroup(&environment);
    effect.numInputs = 2;
    effect.numOutputs = 2;
    canProcessReplacing();
    setInitialDelay(0);
    buildSpeakerArrangements();
    {
        const std::lock_guard<std::mutex> lock(stateLockForSubclass());
        selectPlugInForChannels();
    }
    if (plugIn == nullptr)
        return;
    sizeParameterBuffers(plugIn->getNumParameters());
    {
        // The refresh inside selectPlugInForChannels found no tables yet and did nothing, so the
        // first values are read here.
        const std::lock_guard<std::mutex> lock(stateLockForSubclass());
        refreshShownValues();
    }
    IVekPlugInType* type = plugIn->getType();
    manufacturerCode = type->getGroupManufacturerCode();
    typeCode = type->getTypeCode();
    const auto names = type->getDisplayNames();
    effectName = names.empty() ? type->getName(0) : names.front();
    vendorName = type->getVendorName();
    setUniqueId(std::int32_t(typeCode));
}

void ZvShellVST::selectPlugInForChannels()
{
    if (typeGroup == nullptr)
        return;
    // One input channel gives index 0 and two give 1; a count of 0 is raised to index 0.
    const std::int32_t index = std::clamp(inputChannels - 1, 0, 1);
    if (index == typeIndex)
        return;
    IVekPlugInType* type = typeGroup->getType(index);
    if (type == nullptr)
        return;
    // Prepared before audio is held off. On failure typeIndex keeps its old value, so the next
    // call tries again.
    ZvShellPlugInSwitch change;
    if (!change.prepare(*type, plugIn, &environment, &processingHost))
        return;
    whileNotProcessing([&] {
        // Zero makes processBlock output silence. The real count, 1 or 2, is stored last, once the
        // new plug-in has its DSP state and has been reset.
        blockChannels.store(0);
        typeIndex = index;
        dropNotices();
        change.commit(plugIn, &processingHost);
        followPlugIn();
        tailValue = float(plugIn->getTailSamples());
        tailFlag = tailValue != 0.0f;
        plugIn->createDspState();
        processingPending.store(false);
        resetSequenceNow();
        blockChannels.store(index + 1);
    });
    refreshShownValues();
}

void ZvShellVST::resetPlugIn()
{
    if (plugIn == nullptr)
        return;
    plugIn->activate();
    processingPending.store(false);
    // Resets at once with audio held off, whereas resetProcessing leaves the work to the next
    // block.
    whileNotProcessing([&] { resetSequenceNow(); });
}

void ZvShellVST::resetProcessing()
{
    if (plugIn == nullptr)
        return;
    processingPending.store(false);
    resetSequenceBeforeNextBlock();
}

void ZvShellVST::syncCoefficientQueue()
{
    if (plugIn != nullptr)
        whileNotProcessing([&] { plugIn->syncCoefficientQueue(); });
}

std::intptr_t ZvShellVST::vendorSpecific(std::int32_t lArg, std::intptr_t lArg2, void* ptr, float opt)
{
    if ((lArg == kClassIdQuery || lArg == kClassIdQueryOther) && lArg2 == kFuid)
    {
        if (ptr == nullptr)
            return 0;
        const Vst3ClassInfo info = buildVst3ClassInfo();
        // Two hex digits make one byte, so 16 bytes need exactly 32 characters.
        if (info.classId.size() != 32)
            return 0;
        std::uint8_t bytes[16];
        for (int i = 0; i < 16; ++i)
        {
            const int high = hexDigit(info.classId[std::size_t(2 * i)]);
            const int low = hexDigit(info.classId[std::size_t(2 * i + 1)]);
            if (high < 0 || low < 0)
                return 0;
            // The digits "4A" give 4 * 16 + 10 = 74.
            bytes[i] = std::uint8_t(high * 16 + low);
        }
        // The host's buffer must hold 16 bytes; it is written once every digit has been read, so a
        // refusal leaves it as it was.
        std::memcpy(ptr, bytes, 16);
        return 1;
    }
    return ZvShellVSTEffectBase::vendorSpecific(lArg, lArg2, ptr, opt);
}

ZvShellVST* createEffectInstance(Zv::Vst2::HostCallback host)
{
    ZvShellVST* shell = nullptr;
    try
    {
        shell = new ZvShellVST(host);
        shell->postConstruct();
        if (shell->getPlugIn() != nullptr)
            return shell;
        logMessage(1, "ZvShellVST: no plug-in could be made\n");
    }
    catch (...)
    {
        logMessage(1, "ZvShellVST: cannot create the plug-in\n");
    }
    // Still null when the constructor threw, which delete accepts.
    delete shell;
    return nullptr;
}
