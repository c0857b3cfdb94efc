/*
 * Binds one plug-in instance to the Audio Unit effect base. The input channel count picks a
 * plug-in type from the type group, and createPlugIn builds the instance together with the
 * listener that watches it; a later format change may swap both. Host calls arrive through the
 * base and are passed to the plug-in, with log-taper parameters shown to the host as 0 to 1 and
 * converted to plain values on the way in. hostValues keeps the last value known to the host for
 * each parameter, so that takeHostNotice reports only real differences. Rendering raises
 * renderPending and resetPlugIn lowers it.
 */
#include "mac/au/ZvShellAU.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/ZvFloatingPointGuard.h"
#include "core/framework/ZvModuleConstants.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "mac/au/ZvShellAUPH.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/midi/ZvMidiControl.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kDefaultTempo = 120.0;
constexpr UInt32 kVersion = 0x00040002; // 4.0.2
}

ZvShellAU::ZvShellAU(void* componentInstance) : TezAUEffectBase(componentInstance), processingHost(&environment)
{
    registerMidiControl();
    typeGroup.reset(createGroltPlugInTypeGroup(&environment));
    setFormatPlatformName("au");
    VekHostCallbacks& callbacks = environment.getHostCallbacks();
    callbacks.enabled = 1;
    // Answers 120 when the host has no tempo callback, when the callback fails, or when it gives a
    // tempo that is zero, negative or not finite, so readers can divide by the result.
    callbacks.tempo = [this] {
        double beat = 0.0;
        double tempo = 0.0;
        if (mHostCallbackInfo.beatAndTempoProc == nullptr
            || mHostCallbackInfo.beatAndTempoProc(mHostCallbackInfo.hostUserData, &beat, &tempo) != noErr
            || !std::isfinite(tempo) || tempo <= 0.0)
            return kDefaultTempo;
        return tempo;
    };
}

ZvShellAU::~ZvShellAU()
{
    // Teardown runs from the dependent to the depended on: the listener leaves the environment
    // before it is freed, it goes before the plug-in it was built with, and the plug-in goes
    // before the group that supplied its type.
    if (parameterHandler)
        environment.removeListener(parameterHandler.get());
    parameterHandler.reset();
    if (plugIn != nullptr)
        plugIn->destroy();
    plugIn = nullptr;
    typeGroup.reset();
}

// Builds the plug-in of the given type and replaces the current one. The new instance is made
// before the old one is touched, so a false answer leaves the running plug-in, its listener and
// currentTypeIndex as they were.
bool ZvShellAU::createPlugIn(int index)
{
    IVekPlugInType* type = typeGroup->getType(index);
    if (type == nullptr)
        return false;
    IVekPlugIn* created = type->instantiatePlugIn(&environment, &processingHost);
    if (created == nullptr)
        return false;
    if (parameterHandler)
        environment.removeListener(parameterHandler.get());
    parameterHandler.reset();
    if (plugIn != nullptr)
        plugIn->destroy();
    plugIn = created;
    plugIn->setProcessingHost(&processingHost);
    // Samples to seconds: a tail of 24000 samples at 48000 Hz gives 0.5.
    tailTime = double(plugIn->getTailSamples()) / GetSampleRate();
    // Filled in host units before the new listener is attached, so the first takeHostNotice
    // compares against the starting values and not against those of the previous plug-in.
    hostValues.clear();
    for (int i = 0; i < plugIn->getNumParameters(); ++i)
        hostValues.push_back(float(valueToNormalized(i, plugIn->getParameterValue(i))));
    parameterHandler = std::make_unique<ZvShellAUPH>(plugIn, this);
    environment.addListener(parameterHandler.get());
    currentTypeIndex = index;
    return true;
}

void ZvShellAU::PostConstructor()
{
    // The elements must exist before Input(0) can be asked for its format.
    CreateElements();
    // Mono input selects typeIndexBase itself, stereo the entry after it. ChangeStreamFormat
    // repeats this formula, so the two must stay alike.
    const int index = typeIndexBase + int(Input(0)->GetStreamFormat().mChannelsPerFrame) - 1;
    if (!createPlugIn(index))
        throw OSStatus(kAudioUnitErr_FormatNotSupported);
    parameterCount = plugIn->getNumParameters();
    Input(0)->SetName("main input");
    if (plugIn->getType()->hasSidechainInput())
    {
        GetScope(kAudioUnitScope_Input).SetNumberOfElements(2);
        Input(1)->SetName("sidechain");
    }
    TezAUEffectBase::PostConstructor();
    announceLatency(plugIn->getLatencySamples());
    version = kVersion;
    viewManufacturer = plugIn->getType()->getGroupManufacturerCode();
    viewSubType = plugIn->getType()->getTypeCode();
}

// Calls AUEffectBase directly, past TezAUEffectBase::Initialize, so the DSP state, the reset, the
// activation, the initialized flag and the two hooks all have to be dealt with here.
OSStatus ZvShellAU::Initialize()
{
    const OSStatus status = AUEffectBase::Initialize();
    if (status != noErr)
        return status;
    if (plugIn != nullptr)
        plugIn->createDspState();
    resetPlugIn();
    activatePlugIn();
    initialized = true;
    afterInitialize();
    refreshPlugIn();
    return noErr;
}

OSStatus ZvShellAU::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                 AudioUnitParameterValue& value)
{
    if (plugIn == nullptr || scope != kAudioUnitScope_Global || element != 0)
        return kAudioUnitErr_InvalidElement;
    const int index = indexOfAUParameterId(id);
    if (index < 0)
        return kAudioUnitErr_InvalidParameter;
    // Read from the plug-in itself, not from the scope's stored value, so a change made inside the
    // plug-in is seen at once.
    value = float(valueToNormalized(index, plugIn->getParameterValue(index)));
    return noErr;
}

OSStatus ZvShellAU::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count)
{
    if (scope != kAudioUnitScope_Global)
        return TezAUEffectBase::GetParameterList(scope, list, count);
    // A host may pass a null list to learn the count alone.
    count = UInt32(parameterIdToIndex.size());
    if (list != nullptr)
        for (const auto& [id, index] : parameterIdToIndex)
            if (index >= 0 && UInt32(index) < count)
                list[index] = auParameterIdForParameterId(id);
    return noErr;
}

OSStatus ZvShellAU::SaveState(CFPropertyListRef* state)
{
    const OSStatus status = TezAUEffectBase::SaveState(state);
    if (status != noErr)
        return status;
    CFNumberRef stateVersion = CFNumberCreateSInt32(2);
    // The cast relies on the base having handed back a mutable dictionary.
    CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(*state), "ZvStateDataVersion", stateVersion);
    CFRelease(stateVersion);
    return noErr;
}

OSStatus ZvShellAU::GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings)
{
    // The base's answer goes through the parameter getters below, which use plugIn without a
    // check.
    if (plugIn == nullptr)
        return kAudioUnitErr_InvalidProperty;
    return TezAUEffectBase::GetParameterValueStrings(scope, id, strings);
}

OSStatus ZvShellAU::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                       const AudioStreamBasicDescription& previous,
                                       const AudioStreamBasicDescription& format)
{
    const OSStatus status = TezAUEffectBase::ChangeStreamFormat(scope, element, previous, format);
    const int index = typeIndexBase + int(Input(0)->GetStreamFormat().mChannelsPerFrame) - 1;
    // The plug-in is rebuilt only when the channel count leads to another type; a change of sample
    // rate alone keeps the instance. If no type fits, the old plug-in stays.
    if (index != currentTypeIndex && createPlugIn(index))
    {
        const int count = plugIn->getNumParameters();
        if (count != parameterCount)
        {
            parameterCount = count;
            PropertyChanged(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0);
        }
    }
    // Runs on every format change, as the rate may have moved even though the type did not.
    processingHost.setSampleRate(GetSampleRate());
    if (plugIn != nullptr)
        plugIn->setSampleRate(GetSampleRate());
    return status;
}

bool ZvShellAU::isLogTaper(int index) const
{
    return plugIn != nullptr && plugIn->getTaper(index) == 1;
}

// Gives the default in host units, matching the 0 to 1 range reported for log-taper parameters.
// This and the getters that follow need a plug-in to exist.
float ZvShellAU::getParameterDefault(int index)
{
    const double value = plugIn->getDefault(index);
    return float(isLogTaper(index) ? plugIn->valueToNormalized(index, value) : value);
}

std::uint32_t ZvShellAU::getParameterId(int index) { return plugIn->getParameterId(index); }
const char* ZvShellAU::getParameterName(int index) { return plugIn->getParameterNamePtr(index); }
bool ZvShellAU::isAutomatable(int index) { return plugIn->isAutomatable(index); }
std::uint32_t ZvShellAU::getDisplayStyle(int index) { return std::uint32_t(plugIn->getDisplayStyle(index)); }
const char* const* ZvShellAU::getValueNames(int index) { return plugIn->getValueNames(index); }
const char* ZvShellAU::getParameterUnit(int index) { return plugIn->getParameterUnitPtr(index); }
// The parameter's user pointer serves as its text parser; parseValue reads the same slot.
VekParseValueCallback ZvShellAU::getTextToValueCallback(int index) { return plugIn->getUserPointer(index); }
VekFormatValueCallback ZvShellAU::getFormatCallback(int index) { return plugIn->getFormatCallback(index); }
VekFormatValueCallback ZvShellAU::getFormatWithUnitCallback(int index)
{
    return plugIn->getFormatWithUnitCallback(index);
}
double ZvShellAU::getParameterMinimum(int index) { return isLogTaper(index) ? 0.0 : plugIn->getMinimum(index); }
double ZvShellAU::getParameterMaximum(int index) { return isLogTaper(index) ? 1.0 : plugIn->getMaximum(index); }
std::uint32_t ZvShellAU::getTaper(int index)
{
    const int taper = plugIn->getTaper(index);
    // Taper 1 is already handled here by the 0 to 1 mapping, so it is reported as 0 and the curve
    // is not applied a second time.
    return taper == 1 ? 0 : std::uint32_t(taper);
}
std::uint32_t ZvShellAU::getParameterGroupItem(int index) { return std::uint32_t(plugIn->getGroupItem(index)); }
bool ZvShellAU::getParameterFlag(int index) { return plugIn->getParameterFlag(index) != 0; }

double ZvShellAU::normalizedToValue(int index, double value)
{
    return isLogTaper(index) ? plugIn->normalizedToValue(index, value) : value;
}

double ZvShellAU::valueToNormalized(int index, double value)
{
    return isLogTaper(index) ? plugIn->valueToNormalized(index, value) : value;
}

// Takes a plain value, not a host one: no taper conversion happens here.
bool ZvShellAU::formatValue(int index, double value, char* buffer, int length)
{
    if (plugIn == nullptr || plugIn->getFormatCallback(index) == nullptr)
        return false;
    plugIn->formatValue(index, value, buffer, length);
    return true;
}

bool ZvShellAU::parseValue(int index, const char* text, double& value)
{
    const VekParseValueCallback parse = plugIn != nullptr ? plugIn->getUserPointer(index) : nullptr;
    // A type that does not implement the text context interface makes the cast yield null, and the
    // callback then receives a null context.
    return parse != nullptr
        && parse(dynamic_cast<const IVekParameterTextContext*>(plugIn->getType()), index, text, &value);
}

bool ZvShellAU::isBypassed()
{
    return plugIn != nullptr && plugIn->isBypassed();
}

void ZvShellAU::setBypass(bool on)
{
    if (plugIn != nullptr)
        plugIn->setBypass(on);
    TezAUEffectBase::setBypass(on);
}

void ZvShellAU::processAudio(UInt32 frames, int inputCount, float* const* inputs, int outputCount,
                             float* const* outputs)
{
    if (plugIn == nullptr)
        return;
    // Lives until the end of the block, so it covers the gate as well as the processing.
    const ZvFloatingPointGuard floatingPoint;
    resetGate.beginBlock(*plugIn, std::int64_t(AudioGetCurrentHostTime()));
    VekBufferDescriptor input;
    input.frameCount = std::int32_t(frames);
    input.channelCount = inputCount;
    input.channels = inputs;
    VekBufferDescriptor output;
    output.frameCount = std::int32_t(frames);
    output.channelCount = outputCount;
    output.channels = outputs;
    plugIn->processReplacing(input, output);
    // Raised only after a block has gone through the plug-in, which tells the watchdog that there
    // is something to reset if rendering stops.
    renderPending.store(true);
}

// Takes the plug-in's own parameter id and a value in host units; an unknown id is ignored.
void ZvShellAU::setPlugInParameter(std::uint32_t id, float value)
{
    if (plugIn == nullptr)
        return;
    const int index = plugIn->getParameterIndex(id);
    if (index < 0)
        return;
    const double plain = isLogTaper(index) ? plugIn->normalizedToValue(index, value) : double(value);
    // Stored before the set, so a takeHostNotice made during it sees a difference only if the
    // plug-in settled on another value. Afterwards the value read back replaces it: if 0.52 is
    // snapped to 0.5, 0.5 is kept and later calls find nothing new.
    if (std::size_t(index) < hostValues.size())
        hostValues[std::size_t(index)] = value;
    plugIn->setParameterValueById(id, plain);
    // The host's own value stands; only what the plug-in moved with it is told.
    if (std::size_t(index) < hostValues.size())
        hostValues[std::size_t(index)] = float(valueToNormalized(index, plugIn->getParameterValue(index)));
}

// Answers true once per change, because the new value is stored as known. Exact comparison works
// since both sides come from the same conversion to float.
bool ZvShellAU::takeHostNotice(int index)
{
    if (plugIn == nullptr || index < 0 || std::size_t(index) >= hostValues.size())
        return false;
    const float value = float(valueToNormalized(index, plugIn->getParameterValue(index)));
    if (value == hostValues[std::size_t(index)])
        return false;
    hostValues[std::size_t(index)] = value;
    return true;
}

bool ZvShellAU::acceptsGenericPreset(const ZvGenericPreset& record)
{
    return plugIn != nullptr && plugIn->acceptsPresetData(record);
}

bool ZvShellAU::applyGenericPreset(const ZvGenericPreset& record)
{
    return plugIn != nullptr && plugIn->applyHostState(record);
}

bool ZvShellAU::getCurrentPresetRecord(ZvGenericPreset& record)
{
    if (plugIn == nullptr)
        return false;
    record = plugIn->getCurrentPreset(1);
    return true;
}

void ZvShellAU::refreshPlugIn()
{
    if (plugIn == nullptr)
        return;
    // The rate goes first, so the flushed parameters meet the current one.
    plugIn->setSampleRate(GetSampleRate());
    plugIn->flushAllParameters();
}

void ZvShellAU::activatePlugIn()
{
    if (plugIn != nullptr)
        plugIn->activate();
    resetPlugIn();
}

void ZvShellAU::resetPlugIn()
{
    // Cleared even without a plug-in, so the watchdog does not keep finding a pending render.
    renderPending.store(false);
    if (plugIn == nullptr)
        return;
    resetGate.reset(*plugIn, GetSampleRate());
    // The latency is read again after each reset; a notice goes out only if it changed.
    announceLatency(plugIn->getLatencySamples());
}

std::string ZvShellAU::getClumpName(std::uint32_t clumpId, int desiredLength)
{
    if (plugIn == nullptr)
        return {};
    // One byte more than the wanted length leaves room for the terminator: 16 gives a buffer of
    // 17. Zero or a negative length falls back to 256. The zero fill makes the result empty if no
    // name is written.
    std::string text(std::size_t(desiredLength > 0 ? desiredLength + 1 : 256), '\0');
    plugIn->getType()->getGroupItemName(0, int(clumpId), text.data(), int(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

void ZvShellAU::restoreLegacyState(CFPropertyListRef)
{
    for (int i = 0; i < parameterCount; ++i)
    {
        const std::uint32_t id = getParameterId(i);
        const std::uint32_t auId = auParameterIdForParameterId(id);
        // Values come from the global scope, not from the argument, so they must be in place
        // before this call. The scope is asked by Audio Unit id, the plug-in by its own id;
        // parameters the scope lacks keep their current value.
        if (Globals()->HasParameter(auId))
            setPlugInParameter(id, Globals()->GetParameter(auId));
    }
}
