/*
 * Connects the Audio Unit host calls to a set of overridable plug-in operations; requests not
 * handled here go on to AUEffectBase. PostConstructor must run before parameters are looked up,
 * since it fills the map from id to index. Initialize opens the way for bypass changes and Cleanup
 * closes it. Render fetches the side chain first, and ProcessBufferLists then passes the buffers
 * to processAudio. Each non-empty block leaves its time and a flag in atomics, which a main-loop
 * timer reads to notice that rendering has stopped.
 */
#include "mac/au/TezAUEffectBase.h"

#include "core/log/ZvDebugLog.h"
#include "core/framework/ZvModuleConstants.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/ipc.h>
#include <sys/sem.h>

namespace
{
constexpr UInt32 kPropertyPlugIn = zvAuCode("Zvpn");
constexpr UInt32 kPropertyEffectObject = zvAuCode("zvef");
constexpr std::uint32_t kBypassId = zvAuCode("mbyp");
constexpr const char* kPresetDataKey = "ZvGenericPresetData";
// Pairs of input and output channels: mono to mono and stereo to stereo. SupportedNumChannels
// returns this table with a fixed count of 2, so the two must change together.
constexpr AUChannelInfo kChannelConfigurations[] = {{1, 1}, {2, 2}};

// One locator for the whole process, shared by the instances.
TezAUEffectBase::CocoaViewLocator cocoaViewLocator = nullptr;

void watchdogCallout(void* info)
{
    static_cast<TezAUEffectBase*>(info)->runWatchdog();
}

// Reads a whole record from class-info data; false for anything else.
bool readPresetData(CFTypeRef data, ZvGenericPreset& record)
{
    // The length is asked for only once the object is known to be data, and an empty one is
    // refused before a stream is made over it.
    if (!zvCFIsKind(data, ZvCFObject::Kind::data) || CFDataGetLength(data) <= 0)
        return false;
    MemoryStream stream(CFDataGetBytePtr(data), std::size_t(CFDataGetLength(data)));
    return stream.isOpen() && record.readFromStream(stream);
}
}

TezAUEffectBase::TezAUEffectBase(void* componentInstance) : AUEffectBase(componentInstance, true)
{
    // The components marker: only where its folder exists (never on Linux).
    componentsSemaphore.key = int(ftok(componentsSemaphore.path, componentsSemaphore.projectId));
    if (componentsSemaphore.key != -1)
    {
        // IPC_EXCL makes the call fail when the semaphore already exists, so only its creator sets
        // the value to 1. Otherwise it is opened as it is and its current count is left alone.
        componentsSemaphore.semaphoreId = semget(componentsSemaphore.key, 1, IPC_CREAT | IPC_EXCL | 0666);
        if (componentsSemaphore.semaphoreId != -1)
            semctl(componentsSemaphore.semaphoreId, 0, SETVAL, 1);
        else
            componentsSemaphore.semaphoreId = semget(componentsSemaphore.key, 1, 0666);
    }
    setFormatPlatformName("au");
    // Runs every 0.1 seconds on the main loop and carries `this` as its argument.
    watchdogTimer = zvAuAddMainLoopTimer(0.1, watchdogCallout, this);
}

TezAUEffectBase::~TezAUEffectBase()
{
    // Without this the timer would go on calling runWatchdog on a destroyed object.
    zvAuRemoveMainLoopTimer(watchdogTimer);
}

// This waits until construction is over because the parameter operations are meant to be
// overridden; called from the base constructor, they would give only the defaults of this class.
void TezAUEffectBase::PostConstructor()
{
    // Must come first: Globals() below needs the elements to exist.
    CreateElements();
    parameterIdToIndex.clear();
    for (int i = 0; i < parameterCount; ++i)
    {
        const std::uint32_t id = getParameterId(i);
        parameterIdToIndex[id] = i;
        // The host's element is keyed by the converted id, while the map above is keyed by the
        // plug-in's own id.
        Globals()->SetParameter(auParameterIdForParameterId(id), getParameterDefault(i));
    }
}

OSStatus TezAUEffectBase::Initialize()
{
    const OSStatus status = AUEffectBase::Initialize();
    // When the base class refuses, the plug-in is not activated and bypass changes stay closed.
    if (status != noErr)
        return status;
    activatePlugIn();
    // Set before the two calls below, so a bypass change made from within them is not dropped by
    // setBypass.
    initialized = true;
    afterInitialize();
    refreshPlugIn();
    return noErr;
}

void TezAUEffectBase::Cleanup()
{
    AUEffectBase::Cleanup();
    initialized = false;
}

OSStatus TezAUEffectBase::Reset(AudioUnitScope scope, AudioUnitElement element)
{
    resetPlugIn();
    return AUEffectBase::Reset(scope, element);
}

OSStatus TezAUEffectBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                          UInt32& size, Boolean& writable)
{
    if (scope != kAudioUnitScope_Global)
        return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
    // Read-only unless a case says otherwise; of the properties answered here only bypass is
    // writable.
    writable = 0;
    switch (id)
    {
    case kAudioUnitProperty_BypassEffect: size = sizeof(UInt32); writable = 1; return noErr;
    case kAudioUnitProperty_CocoaUI: size = sizeof(AudioUnitCocoaViewInfo); return noErr;
    case kAudioUnitProperty_ParameterClumpName: size = sizeof(AudioUnitParameterNameInfo); return noErr;
    case kAudioUnitProperty_ParameterStringFromValue: size = sizeof(AudioUnitParameterStringFromValue); return noErr;
    case kAudioUnitProperty_ParameterValueFromString: size = sizeof(AudioUnitParameterValueFromString); return noErr;
    case kAudioUnitProperty_DependentParameters:
    {
        // For this property the element carries a parameter id, not an element number. The size
        // must cover what getDependentParameters will write: three dependents need three records.
        const UInt32 count = getDependentParameterCount(parameterIdForAUParameterId(element));
        if (count == 0)
            return kAudioUnitErr_InvalidElement;
        size = UInt32(sizeof(AUDependentParameter)) * count;
        return noErr;
    }
    case kPropertyPlugIn:
    case kPropertyEffectObject: size = sizeof(void*); return noErr;
    default: return AUEffectBase::GetPropertyInfo(id, scope, element, size, writable);
    }
}

OSStatus TezAUEffectBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      void* data)
{
    if (scope != kAudioUnitScope_Global)
        return AUEffectBase::GetProperty(id, scope, element, data);
    switch (id)
    {
    case kAudioUnitProperty_BypassEffect: *static_cast<UInt32*>(data) = isBypassed() ? 1 : 0; return noErr;
    case kAudioUnitProperty_CocoaUI: return getCocoaViewInfo(*static_cast<AudioUnitCocoaViewInfo*>(data));
    case kAudioUnitProperty_ParameterStringFromValue:
        return stringFromValue(*static_cast<AudioUnitParameterStringFromValue*>(data));
    case kAudioUnitProperty_ParameterValueFromString:
        return valueFromString(*static_cast<AudioUnitParameterValueFromString*>(data));
    case kAudioUnitProperty_ParameterClumpName:
    {
        auto& record = *static_cast<AudioUnitParameterNameInfo*>(data);
        // The string goes to the host with its creation reference; nothing here releases it.
        record.outName = CFStringCreateWithCString(getClumpName(record.inID, record.inDesiredLength).c_str());
        return noErr;
    }
    case kAudioUnitProperty_DependentParameters:
        return getDependentParameters(parameterIdForAUParameterId(element), static_cast<AUDependentParameter*>(data));
    // This is a raw pointer, so it means something only inside the same process.
    case kPropertyPlugIn: *static_cast<IVekPlugIn**>(data) = plugIn; return noErr;
    case kPropertyEffectObject: *static_cast<void**>(data) = nullptr; return noErr;
    default: return AUEffectBase::GetProperty(id, scope, element, data);
    }
}

void TezAUEffectBase::setCocoaViewLocator(CocoaViewLocator locator)
{
    cocoaViewLocator = locator;
}

OSStatus TezAUEffectBase::getCocoaViewInfo(AudioUnitCocoaViewInfo& info)
{
    std::string bundlePath;
    std::string className;
    // A locator that returns false or leaves the path empty gets the same answer as no locator at
    // all, and `info` stays untouched.
    if (cocoaViewLocator == nullptr || !cocoaViewLocator(bundlePath, className) || bundlePath.empty())
        return fnfErr;
    // Both belong to the host, which releases them.
    info.mCocoaAUViewBundleLocation = CFURLCreateWithFileSystemPath(bundlePath.c_str());
    info.mCocoaAUViewClass[0] = CFStringCreateWithCString(className.c_str());
    return noErr;
}

OSStatus TezAUEffectBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      const void* data, UInt32 size)
{
    if (scope == kAudioUnitScope_Global && id == kAudioUnitProperty_BypassEffect)
    {
        // Checked before the cast below reads a whole UInt32 from the host's buffer.
        if (size < sizeof(UInt32))
            return kAudioUnitErr_InvalidPropertyValue;
        setBypass(*static_cast<const UInt32*>(data) != 0);
        return noErr;
    }
    return AUEffectBase::SetProperty(id, scope, element, data, size);
}

OSStatus TezAUEffectBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                       AudioUnitParameterValue value, UInt32 bufferOffset)
{
    // The base class stores the value first, and the plug-in hears of it only if that worked and
    // only for global element 0. The buffer offset goes to the base class alone.
    const OSStatus status = AUEffectBase::SetParameter(id, scope, element, value, bufferOffset);
    if (status == noErr && scope == kAudioUnitScope_Global && element == 0)
        setPlugInParameter(parameterIdForAUParameterId(id), value);
    return status;
}

OSStatus TezAUEffectBase::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames)
{
    // Input 1 is the optional side chain. It is pulled before the base class renders, because
    // ProcessBufferLists reads its buffers during that call.
    if (GetScope(kAudioUnitScope_Input).GetNumberOfElements() > 1 && Input(1)->IsActive())
    {
        // A copy, so flags that the side-chain source sets, such as silence, do not spill into
        // those of the main signal.
        AudioUnitRenderActionFlags sideFlags = flags;
        const OSStatus status = Input(1)->PullInput(sideFlags, stamp, 1, frames);
        if (status != noErr)
            return status;
    }
    return AUEffectBase::Render(flags, stamp, frames);
}

OSStatus TezAUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& input,
                                             AudioBufferList& output, UInt32 frames)
{
    // An empty block does not count as rendering for the watchdog.
    if (frames == 0)
        return noErr;
    // The time is stored before the flag, so a watchdog that finds the flag newly set does not
    // measure from an older block.
    lastRenderHostTime.store(AudioGetCurrentHostTime());
    renderPending.store(true);
    // The output is declared audible whatever the input says, since an effect can go on sounding
    // after its input falls silent.
    flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    // Stays null without an active side chain; otherwise only the first channel of that input is
    // used.
    float* sideChain = nullptr;
    if (GetScope(kAudioUnitScope_Input).GetNumberOfElements() > 1 && Input(1)->IsActive())
        sideChain = static_cast<float*>(Input(1)->GetBufferList().mBuffers[0].mData);
    if (input.mNumberBuffers == 2 && output.mNumberBuffers >= 2)
    {
        // The side chain sits right after the main channels, at index 2 here and at index 1 in the
        // mono case. The input count passed on leaves it out, so an override of processAudio finds
        // it at inputs[inputCount].
        float* const inputs[3] = {static_cast<float*>(input.mBuffers[0].mData),
                                  static_cast<float*>(input.mBuffers[1].mData), sideChain};
        float* const outputs[2] = {static_cast<float*>(output.mBuffers[0].mData),
                                   static_cast<float*>(output.mBuffers[1].mData)};
        processAudio(frames, 2, inputs, 2, outputs);
    }
    else
    {
        // Any layout other than stereo in with at least two buffers out is handled as mono, from
        // the first buffers.
        float* const inputs[2] = {static_cast<float*>(input.mBuffers[0].mData), sideChain};
        float* const outputs[1] = {static_cast<float*>(output.mBuffers[0].mData)};
        processAudio(frames, 1, inputs, 1, outputs);
    }
    return noErr;
}

int TezAUEffectBase::indexOfAUParameterId(std::uint32_t id)
{
    const auto found = parameterIdToIndex.find(parameterIdForAUParameterId(id));
    // The second test refuses an id whose stored index lies beyond the present parameterCount.
    return found != parameterIdToIndex.end() && found->second < parameterCount ? found->second : -1;
}

OSStatus TezAUEffectBase::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                           AudioUnitParameterInfo& info)
{
    const int index = indexOfAUParameterId(id);
    if (index < 0 || scope != kAudioUnitScope_Global)
        return kAudioUnitErr_InvalidParameter;
    // Fields that no line below sets must reach the host as 0.
    std::memset(&info, 0, sizeof info);
    info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    const UInt32 dependents = getDependentParameterCount(parameterIdForAUParameterId(id));
    const char* name = getParameterName(index);
    info.cfNameString = CFStringCreateWithCString(name != nullptr ? name : "");
    // CFNameRelease hands the name string to the host, which releases it when done.
    info.flags |= kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
    // This fixed-size name is cut to fit; the CF string above carries the whole name.
    std::snprintf(info.name, sizeof info.name, "%s", name != nullptr ? name : "");
    info.unit = getDisplayStyle(index);
    info.minValue = float(getParameterMinimum(index));
    info.maxValue = float(getParameterMaximum(index));
    info.defaultValue = getParameterDefault(index);
    info.clumpID = getParameterGroupItem(index);
    info.flags |= kAudioUnitParameterFlag_IsHighResolution;
    // Clump 0 stands for no group, so the flag is left off.
    if (info.clumpID != 0)
        info.flags |= kAudioUnitParameterFlag_HasClump;
    if (getTaper(index) == 1)
        info.flags |= kAudioUnitParameterFlag_DisplayLogarithmic;
    if (getFormatCallback(index) != nullptr)
        info.flags |= kAudioUnitParameterFlag_ValuesHaveStrings;
    if (!isAutomatable(index))
        info.flags |= kAudioUnitParameterFlag_NonRealTime;
    if (getParameterFlag(index))
        info.flags |= kAudioUnitParameterFlag_ExpertMode;
    // Tells the host that changing this parameter can change others.
    if (dependents > 0)
        info.flags |= kAudioUnitParameterFlag_IsGlobalMeta;
    return noErr;
}

OSStatus TezAUEffectBase::stringFromValue(AudioUnitParameterStringFromValue& record)
{
    // Set first, so an error return leaves a null string and not whatever the record held.
    record.outString = nullptr;
    const int index = indexOfAUParameterId(record.inParamID);
    if (index < 0)
        return kAudioUnitErr_InvalidParameter;
    // A null inValue asks for the text of the current value, taken from the global element.
    const float v = record.inValue != nullptr
        ? *record.inValue
        : Globals()->GetParameter(auParameterIdForParameterId(parameterIdForAUParameterId(record.inParamID)));
    const double x = normalizedToValue(index, v);
    const char* text = nullptr;
    char buffer[256] = {};
    if (const char* const* names = getValueNames(index))
    {
        const double minimum = getParameterMinimum(index);
        // A value outside the range gets no name; NaN fails the comparison and gets none either.
        if (minimum <= x && x <= getParameterMaximum(index))
        {
            // Both numbers are truncated before the subtraction: with a minimum of 1, x = 2.7
            // gives 2 - 1 = 1, the second name.
            const double position = std::trunc(x) - std::trunc(minimum);
            // The list ends with a null pointer. Counting it first keeps a parameter range wider
            // than the list from reading past its end.
            long count = 0;
            while (names[count] != nullptr)
                ++count;
            if (position >= 0.0 && position < double(count))
                text = names[long(position)];
        }
    }
    else if (formatValue(index, x, buffer, int(sizeof buffer)))
    {
        text = buffer;
    }
    // Having no text is not an error: the call succeeds with a null string.
    record.outString = text != nullptr ? CFStringCreateWithCString(text) : nullptr;
    return noErr;
}

OSStatus TezAUEffectBase::valueFromString(AudioUnitParameterValueFromString& record)
{
    const int index = indexOfAUParameterId(record.inParamID);
    // A parameter without a parse callback is refused here, even if parseValue is overridden.
    if (index < 0 || getTextToValueCallback(index) == nullptr)
        return kAudioUnitErr_InvalidParameter;
    char text[256];
    double parsed = 0.0;
    // A string that does not fit into 256 bytes with its terminator fails here; it is not parsed
    // in a shortened form.
    if (!CFStringGetCString(record.inString, text, long(sizeof text)) || !parseValue(index, text, parsed))
        return kAudioUnitErr_InvalidParameter;
    // The parsed value is in the parameter's own range; the result is normalized, which is the
    // form stringFromValue takes in.
    record.outValue = float(valueToNormalized(index, parsed));
    return noErr;
}

OSStatus TezAUEffectBase::SaveState(CFPropertyListRef* state)
{
    const OSStatus status = AUEffectBase::SaveState(state);
    if (status != noErr)
        return status;
    ZvGenericPreset record;
    // A unit that supplies no record saves the base dictionary alone, and a later restore of that
    // state takes the legacy path.
    if (getCurrentPresetRecord(record))
    {
        MemoryStream stream(128);
        if (record.writeToStream(stream))
        {
            CFDataRef data = CFDataCreate(stream.getBuffer(), long(stream.length()));
            // Adding a key through the cast relies on the base class having created a mutable
            // dictionary. The dictionary keeps its own reference to the data, so the creation
            // reference is released next.
            CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(*state), kPresetDataKey, data);
            CFRelease(data);
        }
    }
    return noErr;
}

OSStatus TezAUEffectBase::RestoreState(CFPropertyListRef state)
{
    if (!zvCFIsKind(state, ZvCFObject::Kind::dictionary))
        return kAudioUnitErr_InvalidPropertyValue;
    // A record is read and checked whole before anything is applied.
    CFTypeRef data = CFDictionaryGetValue(state, kPresetDataKey);
    ZvGenericPreset record;
    // Refusing here, ahead of beforeRestore, leaves the unit as it was. A missing record is no
    // error; a present one must be readable and accepted.
    if (data != nullptr && (!readPresetData(data, record) || !acceptsGenericPreset(record)))
    {
        logMessage(1, "RestoreState: the class info holds a damaged or foreign preset record\n");
        return kAudioUnitErr_InvalidPropertyValue;
    }
    // From here on afterRestore is reached with a good or a bad status, so the two calls stay
    // paired.
    beforeRestore();
    OSStatus status = AUEffectBase::RestoreState(state);
    if (data != nullptr)
    {
        // Applied after the base class has restored its parameter values, so the record has the
        // last word.
        if (status == noErr && !applyGenericPreset(record))
            status = kAudioUnitErr_InvalidPropertyValue;
    }
    else if (status == noErr)
    {
        restoreLegacyState(state);
    }
    afterRestore();
    return status;
}

OSStatus TezAUEffectBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID id, CFArrayRef* strings)
{
    const int index = indexOfAUParameterId(id);
    if (index < 0)
        return kAudioUnitErr_InvalidParameter;
    const char* const* names = getValueNames(index);
    if (names == nullptr)
        return kAudioUnitErr_InvalidProperty;
    // A null pointer only asks whether the parameter has names, and that is already settled here.
    if (strings == nullptr)
        return noErr;
    std::vector<CFTypeRef> items;
    for (long i = 0; names[i] != nullptr; ++i)
        items.push_back(CFStringCreateWithCString(names[i]));
    *strings = CFArrayCreate(items.data(), long(items.size()));
    // The array keeps the strings alive; this gives up the references from their creation, which
    // would otherwise leak.
    for (CFTypeRef item : items)
        CFRelease(item);
    return noErr;
}

void TezAUEffectBase::GetUIComponentDescs(AudioComponentDescription* descriptions)
{
    // Fills exactly one description, so the host's array needs room for one.
    if (descriptions != nullptr)
        descriptions[0] = {zvAuCode("auvw"), viewSubType, viewManufacturer, 0, 0};
}

Float64 TezAUEffectBase::GetLatency()
{
    const double rate = GetSampleRate();
    // Converts samples to seconds: 441 samples at 44100 Hz give 0.01. Without a sample rate the
    // answer is 0 and no division takes place.
    return rate > 0.0 ? double(announcedLatency) / rate : 0.0;
}

UInt32 TezAUEffectBase::SupportedNumChannels(const AUChannelInfo** info)
{
    if (info != nullptr)
        *info = kChannelConfigurations;
    return 2;
}

// --- Own operations: defaults for a unit without parameters --------------------------------------------

float TezAUEffectBase::getParameterDefault(int) { return 0.0f; }
// By default the id is the index itself, so reordering parameters would also change their ids.
std::uint32_t TezAUEffectBase::getParameterId(int index) { return std::uint32_t(index); }
const char* TezAUEffectBase::getParameterName(int) { return ""; }
bool TezAUEffectBase::isAutomatable(int) { return true; }
std::uint32_t TezAUEffectBase::getDisplayStyle(int) { return kAudioUnitParameterUnit_Generic; }
// Null sends stringFromValue to formatValue and makes GetParameterValueStrings answer with an
// invalid property.
const char* const* TezAUEffectBase::getValueNames(int) { return nullptr; }
const char* TezAUEffectBase::getParameterUnit(int) { return nullptr; }
// Null makes valueFromString refuse the parameter.
VekParseValueCallback TezAUEffectBase::getTextToValueCallback(int) { return nullptr; }
VekFormatValueCallback TezAUEffectBase::getFormatCallback(int) { return nullptr; }
VekFormatValueCallback TezAUEffectBase::getFormatWithUnitCallback(int) { return nullptr; }
double TezAUEffectBase::getParameterMinimum(int) { return 0.0; }
double TezAUEffectBase::getParameterMaximum(int) { return 1.0; }
std::uint32_t TezAUEffectBase::getTaper(int) { return 0; }
std::uint32_t TezAUEffectBase::getParameterGroupItem(int) { return 0; }
bool TezAUEffectBase::getParameterFlag(int) { return false; }
std::string TezAUEffectBase::getClumpName(std::uint32_t, int) { return {}; }
bool TezAUEffectBase::getCurrentPresetRecord(ZvGenericPreset&) { return false; }
bool TezAUEffectBase::applyGenericPreset(const ZvGenericPreset&) { return false; }
// A unit that does not override this rejects any state that carries a preset record.
bool TezAUEffectBase::acceptsGenericPreset(const ZvGenericPreset&) { return false; }

bool TezAUEffectBase::formatValue(int index, double value, char* buffer, int length)
{
    const VekFormatValueCallback format = getFormatCallback(index);
    if (format == nullptr)
        return false;
    format(nullptr, index, value, buffer, length);
    // Ends the text even when the callback filled the whole buffer; `length` must be at least 1.
    buffer[length - 1] = '\0';
    return true;
}

bool TezAUEffectBase::parseValue(int index, const char* text, double& value)
{
    const VekParseValueCallback parse = getTextToValueCallback(index);
    return parse != nullptr && parse(nullptr, index, text, &value);
}

void TezAUEffectBase::setBypass(bool on)
{
    // Requests before Initialize or after Cleanup change nothing and notify nobody.
    if (!initialized)
        return;
    setPlugInParameter(kBypassId, on ? 1.0f : 0.0f);
    // The host set a property, not a parameter, so listeners of the bypass parameter have to be
    // told separately.
    notifyParameterValue(kBypassId, on ? 1.0f : 0.0f);
}

void TezAUEffectBase::postEvent(UInt32 type, std::uint32_t id)
{
    AudioUnitEvent event {};
    event.mEventType = type;
    // `id` must already be the Audio Unit id; the three callers convert it before they call.
    event.mArgument.mParameter = {this, id, kAudioUnitScope_Global, 0};
    const OSStatus status = AUEventListenerNotify(nullptr, nullptr, &event);
    if (status != noErr && type == kAudioUnitEvent_ParameterValueChange)
        std::printf("Error calling AUEventListenerNotify = %d\n", int(status));
}

void TezAUEffectBase::beginParameterGesture(std::uint32_t id)
{
    // Must be matched by endParameterGesture for the same id, since hosts treat the changes in
    // between as one user movement.
    postEvent(kAudioUnitEvent_BeginParameterChangeGesture, auParameterIdForParameterId(id));
}

void TezAUEffectBase::endParameterGesture(std::uint32_t id)
{
    postEvent(kAudioUnitEvent_EndParameterChangeGesture, auParameterIdForParameterId(id));
}

void TezAUEffectBase::processAudio(UInt32 frames, int inputCount, float* const* inputs, int outputCount,
                                   float* const* outputs)
{
    // Passes the audio through unless overridden. The loop stops at the smaller channel count and
    // does not reach the side chain. Buffers that are already shared are skipped, because memcpy
    // must not get overlapping memory.
    for (int c = 0; c < inputCount && c < outputCount; ++c)
        if (inputs[c] != outputs[c])
            std::memcpy(outputs[c], inputs[c], frames * sizeof(float));
}

void TezAUEffectBase::setPlugInParameter(std::uint32_t, float)
{
    // Without an override the id and value are ignored and the plug-in is only refreshed.
    refreshPlugIn();
}

void TezAUEffectBase::notifyParameterValue(std::uint32_t id, float)
{
    // The event names the parameter but carries no value, so a listener has to fetch the value
    // itself.
    postEvent(kAudioUnitEvent_ParameterValueChange, auParameterIdForParameterId(id));
}

void TezAUEffectBase::afterRestore()
{
    refreshPlugIn();
    beforeRestore();
}

std::uint32_t TezAUEffectBase::getDependentParameterCount(std::uint32_t id)
{
    const auto found = dependentParameters.find(id);
    // An id without an entry counts as 0 dependents, which GetPropertyInfo reports as an invalid
    // element.
    return found != dependentParameters.end() ? std::uint32_t(found->second.size()) : 0;
}

OSStatus TezAUEffectBase::getDependentParameters(std::uint32_t id, AUDependentParameter* out)
{
    const auto found = dependentParameters.find(id);
    if (found == dependentParameters.end())
        return kAudioUnitErr_InvalidElement;
    // Writes one record per dependent without knowing the buffer's size, so `out` needs room for
    // as many as getDependentParameterCount reports.
    for (std::size_t k = 0; k < found->second.size(); ++k)
        out[k] = {kAudioUnitScope_Global, found->second[k]};
    return noErr;
}

// --- Latency and watchdog -------------------------------------------------------------------------------

void TezAUEffectBase::announceLatency(int samples)
{
    const float latency = float(samples);
    // Only a real change is announced, so repeated calls with the same latency do not disturb the
    // host.
    if (latency == announcedLatency)
        return;
    // Stored before the event is sent, because a listener may call GetLatency at once and must get
    // the new value.
    announcedLatency = latency;
    AudioUnitEvent event {};
    event.mEventType = kAudioUnitEvent_PropertyChange;
    event.mArgument.mProperty = {this, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0};
    AUEventListenerNotify(nullptr, nullptr, &event);
}

UInt64 TezAUEffectBase::watchdogLimitNanos(UInt32 frames, double sampleRate)
{
    // The length of two blocks in seconds, with a floor of 0.1. At 44100 Hz, 512 frames give 0.023
    // and are raised to 0.1, while 4096 frames give about 0.186, or roughly 186 million
    // nanoseconds.
    const float t = float(float(2.0 * frames) / sampleRate);
    const double limit = t < 0.1f ? 1e9 * double(0.1f) : 1e9 * double(t);
    return UInt64(limit);
}

void TezAUEffectBase::runWatchdog()
{
    // Called from a timer callout, so no exception may escape into the main loop.
    try
    {
        // ProcessBufferLists sets the flag and expiry clears it, so one stop in rendering is
        // reported once, and not again until another block has been rendered.
        if (!renderPending.load())
            return;
        const UInt64 elapsed = AudioConvertHostTimeToNanos(AudioGetCurrentHostTime() - lastRenderHostTime.load());
        if (elapsed > watchdogLimitNanos(GetMaxFramesPerSlice(), GetSampleRate()))
        {
            watchdogExpired();
            // Cleared only after the call: if watchdogExpired throws, the flag stays set and the
            // next tick tries again.
            renderPending.store(false);
        }
    }
    catch (...)
    {
    }
}
