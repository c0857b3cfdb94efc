/*
 * Hosts call the Dispatch methods, which check state and sizes, run the overridable method and
 * turn exceptions into status codes. Behind them three scopes (global, input, output) hold
 * elements, and an element holds its parameter values, stream format and sample buffers.
 * CreateElements must have filled the scopes before elements are used; formats and the slice limit
 * are set next, and DispatchInitialize then lets the effect allocate buffers from them. Rendering
 * pulls input through the element's source, while DispatchProcess copies the caller's samples in;
 * both end in ProcessBufferLists.
 */
#include "platform/au/AUBase.h"

#include "platform/au/AUHostServices.h"

#include <cstring>

namespace
{
constexpr AUChannelInfo kStereoOnly[] = {{2, 2}};

// Appends the most significant byte first, so saved state does not depend on the machine's byte
// order: 0x01020304 becomes 01 02 03 04. bigEndianAt reverses it.
void putBigEndian(std::vector<std::uint8_t>& bytes, UInt32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

UInt32 bigEndianAt(const UInt8* p)
{
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the
    // sign bit of an int.
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}
}

// --- Elements -------------------------------------------------------------------------------------------

void AUElement::UseIndexedParameters(int count)
{
    // Earlier parameters and their values are dropped. A count of 3 leaves ids 0, 1 and 2, all at
    // 0; a count of 0 leaves none.
    parameters.clear();
    for (int i = 0; i < count; ++i)
        parameters[AudioUnitParameterID(i)] = 0.0f;
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const
{
    const auto found = parameters.find(id);
    // The cast to OSStatus matters: a catch clause matches by type, so a constant thrown in
    // another type would reach the catch-all in guarded and come out as -1.
    if (found == parameters.end())
        throw OSStatus(kAudioUnitErr_InvalidParameter);
    return found->second;
}

void AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
    // An unknown id is inserted, not refused. Callers that must keep the parameter set fixed test
    // HasParameter first, as AUBase::SetParameter and RestoreState do.
    parameters[id] = value;
}

// Builds one zeroed buffer per channel and a buffer list pointing into them. Calling it again
// replaces both, so pointers obtained earlier from GetChannel or GetBufferList must not be kept.
void AUElement::AllocateBuffers(UInt32 frames)
{
    const UInt32 channels = format.mChannelsPerFrame;
    storage.assign(channels, std::vector<float>(frames, 0.0f));
    // AudioBufferList already contains one AudioBuffer, so two channels need one extra and one
    // channel none. The test for 0 keeps the unsigned subtraction from wrapping to a huge size.
    listBytes.assign(sizeof(AudioBufferList) + sizeof(AudioBuffer) * (channels > 0 ? channels - 1 : 0), 0);
    auto& list = *reinterpret_cast<AudioBufferList*>(listBytes.data());
    list.mNumberBuffers = channels;
    // One channel per buffer (non-interleaved), with the size in bytes: 512 frames of float give
    // 2048.
    for (UInt32 c = 0; c < channels; ++c)
        list.mBuffers[c] = {1, frames * 4, storage[c].data()};
}

AudioBufferList& AUElement::GetBufferList()
{
    // Empty storage means that AllocateBuffers has not run, or ran for a format without channels.
    // The list bytes may then be missing, so the call throws instead of returning a reference.
    if (storage.empty())
        throw OSStatus(-1);
    return *reinterpret_cast<AudioBufferList*>(listBytes.data());
}

float* AUElement::GetChannel(UInt32 channel)
{
    return channel < storage.size() ? storage[channel].data() : nullptr;
}

// Asks the source to fill this element's own buffers. The element number is ignored because the
// source already belongs to this element. Buffers must have been allocated, or GetBufferList
// throws.
OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp,
                                   AudioUnitElement, UInt32 frames)
{
    if (!source)
        return kAudioUnitErr_InvalidElement;
    AudioBufferList& list = GetBufferList();
    // The sizes are set again on every pull because the slice length varies: after a 512-frame
    // slice, a 128-frame one must announce 512 bytes, not 2048.
    for (UInt32 c = 0; c < list.mNumberBuffers; ++c)
        list.mBuffers[c].mDataByteSize = frames * 4;
    return source(flags, stamp, frames, list);
}

// Growing keeps the existing elements with their formats and parameters; shrinking destroys those
// at the end, along with pointers to them.
void AUScope::SetNumberOfElements(UInt32 count)
{
    while (elements.size() < count)
    {
        // The element type chosen here is what makes the static_cast in AUBase::Input valid: a
        // scope that makes inputs holds AUInputElement objects only.
        if (makesInputs)
            elements.push_back(std::make_unique<AUInputElement>());
        else
            elements.push_back(std::make_unique<AUElement>());
    }
    elements.resize(count);
    (void)scopeId;
}

AUElement* AUScope::GetElement(UInt32 index) const
{
    return index < elements.size() ? elements[index].get() : nullptr;
}

// --- AUBase ---------------------------------------------------------------------------------------------

AUBase::AUBase(void* instance) : componentInstance(instance)
{
    // The array positions equal the scope constants (global 0, input 1, output 2), which GetScope
    // relies on when it indexes by scope. The scopes start without elements; CreateElements adds
    // them.
    scopes[0] = std::make_unique<AUScope>(kAudioUnitScope_Global, false);
    scopes[1] = std::make_unique<AUScope>(kAudioUnitScope_Input, true);
    scopes[2] = std::make_unique<AUScope>(kAudioUnitScope_Output, false);
}

void AUBase::CreateElements()
{
    // Only empty scopes receive an element, so a scope that already has, say, two inputs keeps
    // both, and a repeated call changes nothing.
    for (int s = 0; s < 3; ++s)
        if (scopes[s]->GetNumberOfElements() == 0)
            scopes[s]->SetNumberOfElements(1);
}

AUScope& AUBase::GetScope(AudioUnitScope scope) const
{
    // Scopes above output have no slot in the array. The exception becomes an ordinary status when
    // the call came through a Dispatch method.
    if (scope > kAudioUnitScope_Output)
        throw OSStatus(kAudioUnitErr_InvalidElement);
    return *scopes[scope];
}

// Unlike AUScope::GetElement, which answers nullptr for a missing index, this throws, so callers
// can use the result without a test. Output does the same.
AUInputElement* AUBase::Input(UInt32 element) const
{
    auto* e = static_cast<AUInputElement*>(scopes[1]->GetElement(element));
    if (e == nullptr)
        throw OSStatus(kAudioUnitErr_InvalidElement);
    return e;
}

AUElement* AUBase::Output(UInt32 element) const
{
    AUElement* e = scopes[2]->GetElement(element);
    if (e == nullptr)
        throw OSStatus(kAudioUnitErr_InvalidElement);
    return e;
}

Float64 AUBase::GetSampleRate() const
{
    // Output element 0 decides the unit's rate. The 44100 fallback applies only while that element
    // does not exist.
    const AUElement* out = scopes[2]->GetElement(0);
    return out != nullptr ? out->GetStreamFormat().mSampleRate : 44100.0;
}

void AUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    // The change is appended to the shared recorder's list with this unit as its sender; no
    // listener is called from here.
    ZvAuHostRecorder::instance().propertyChanges.push_back({this, id, scope, element});
}

UInt32 AUBase::SupportedNumChannels(const AUChannelInfo** info)
{
    // The table is static, so the pointer stays valid after the call. Passing null asks for the
    // entry count alone, as GetPropertyInfo does. An override must return a count that matches its
    // table.
    if (info != nullptr)
        *info = kStereoOnly;
    return 1;
}

// Reports size and writability, and also decides which properties can be read: DispatchGetProperty
// stops on a failure here before it calls GetProperty. A new readable property therefore needs a
// case in both switches, with equal sizes.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement,
                                 UInt32& size, Boolean& writable)
{
    writable = 0;
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo: size = sizeof(CFPropertyListRef); writable = 1; return noErr;
    case kAudioUnitProperty_SampleRate: size = sizeof(Float64); writable = 1; return noErr;
    case kAudioUnitProperty_ParameterList:
    {
        UInt32 count = 0;
        // A null list makes this a counting pass, so the size follows the scope's current
        // parameters: 5 ids of 4 bytes give 20.
        const OSStatus status = GetParameterList(scope, nullptr, count);
        size = count * sizeof(AudioUnitParameterID);
        return status;
    }
    case kAudioUnitProperty_ParameterInfo: size = sizeof(AudioUnitParameterInfo); return noErr;
    case kAudioUnitProperty_StreamFormat: size = sizeof(AudioStreamBasicDescription); writable = 1; return noErr;
    case kAudioUnitProperty_Latency: size = sizeof(Float64); return noErr;
    case kAudioUnitProperty_SupportedNumChannels: size = SupportedNumChannels(nullptr) * sizeof(AUChannelInfo); return noErr;
    case kAudioUnitProperty_MaximumFramesPerSlice: size = sizeof(UInt32); writable = 1; return noErr;
    case kAudioUnitProperty_ParameterValueStrings: size = sizeof(CFArrayRef); return noErr;
    case kAudioUnitProperty_TailTime: size = sizeof(Float64); return SupportsTail() ? noErr : kAudioUnitErr_InvalidProperty;
    case kAudioUnitProperty_HostCallbacks: size = sizeof(HostCallbackInfo); writable = 1; return noErr;
    default: return kAudioUnitErr_InvalidProperty;
    }
}

// Writes through data without testing it for null or size. DispatchGetProperty has done both, and
// a direct caller must do the same.
OSStatus AUBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data)
{
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo: return SaveState(static_cast<CFPropertyListRef*>(data));
    case kAudioUnitProperty_SampleRate: *static_cast<Float64*>(data) = GetSampleRate(); return noErr;
    case kAudioUnitProperty_ParameterList:
    {
        UInt32 count = 0;
        // The count is discarded here; the caller derives it from the byte size that
        // DispatchGetProperty returns.
        return GetParameterList(scope, static_cast<AudioUnitParameterID*>(data), count);
    }
    case kAudioUnitProperty_ParameterInfo:
        // For parameter properties the element argument carries the parameter id, which is why it
        // is passed in the id's place.
        return GetParameterInfo(scope, element, *static_cast<AudioUnitParameterInfo*>(data));
    case kAudioUnitProperty_StreamFormat:
    {
        const AUElement* e = GetScope(scope).GetElement(element);
        if (e == nullptr)
            return kAudioUnitErr_InvalidElement;
        *static_cast<AudioStreamBasicDescription*>(data) = e->GetStreamFormat();
        return noErr;
    }
    case kAudioUnitProperty_Latency: *static_cast<Float64*>(data) = GetLatency(); return noErr;
    case kAudioUnitProperty_SupportedNumChannels:
    {
        const AUChannelInfo* info = nullptr;
        const UInt32 count = SupportedNumChannels(&info);
        std::memcpy(data, info, count * sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice: *static_cast<UInt32*>(data) = maxFramesPerSlice; return noErr;
    case kAudioUnitProperty_ParameterValueStrings:
        return GetParameterValueStrings(scope, element, static_cast<CFArrayRef*>(data));
    case kAudioUnitProperty_TailTime: *static_cast<Float64*>(data) = GetTailTime(); return noErr;
    case kAudioUnitProperty_HostCallbacks: *static_cast<HostCallbackInfo*>(data) = mHostCallbackInfo; return noErr;
    default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, UInt32 size)
{
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
        if (size < sizeof(CFPropertyListRef))
            return kAudioUnitErr_InvalidPropertyValue;
        return RestoreState(*static_cast<const CFPropertyListRef*>(data));
    case kAudioUnitProperty_StreamFormat:
    case kAudioUnitProperty_SampleRate:
    {
        // Buffers are allocated from the format during initialisation, so a change afterwards
        // would leave them with the wrong channel count. The unit must be cleaned up first.
        if (initialized)
            return kAudioUnitErr_Initialized;
        AUElement* e = GetScope(scope).GetElement(element);
        if (e == nullptr)
            return kAudioUnitErr_InvalidElement;
        // Starting from the current format lets a sample-rate change keep the channel count and
        // the other fields.
        AudioStreamBasicDescription format = e->GetStreamFormat();
        if (id == kAudioUnitProperty_SampleRate)
        {
            if (size < sizeof(Float64))
                return kAudioUnitErr_InvalidPropertyValue;
            format.mSampleRate = *static_cast<const Float64*>(data);
        }
        else
        {
            if (size < sizeof(AudioStreamBasicDescription))
                return kAudioUnitErr_InvalidPropertyValue;
            format = *static_cast<const AudioStreamBasicDescription*>(data);
        }
        // The negated comparison also refuses a NaN rate, which "rate <= 0" would let through.
        if (!(format.mSampleRate > 0.0) || format.mChannelsPerFrame == 0)
            return kAudioUnitErr_FormatNotSupported;
        return ChangeStreamFormat(scope, element, e->GetStreamFormat(), format);
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        // The size is tested first so that the value is read only when all its bytes are present.
        // Zero is refused because no slice could then be rendered.
        if (size < sizeof(UInt32) || *static_cast<const UInt32*>(data) == 0)
            return kAudioUnitErr_InvalidPropertyValue;
        // The buffers hold the old number of frames, and DispatchRender trusts this limit, so it
        // may not move while the unit is initialised.
        if (initialized)
            return kAudioUnitErr_Initialized;
        maxFramesPerSlice = *static_cast<const UInt32*>(data);
        return noErr;
    case kAudioUnitProperty_HostCallbacks:
        // Clearing first means that a shorter structure leaves its remaining fields empty instead
        // of keeping old callbacks. A longer one is cut to the size known here.
        mHostCallbackInfo = HostCallbackInfo();
        std::memcpy(&mHostCallbackInfo, data, std::min<std::size_t>(size, sizeof mHostCallbackInfo));
        return noErr;
    default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& value)
{
    const AUElement* e = GetScope(scope).GetElement(element);
    if (e == nullptr)
        return kAudioUnitErr_InvalidElement;
    // An id the element lacks throws from the element; DispatchGetParameter turns that into
    // kAudioUnitErr_InvalidParameter.
    value = e->GetParameter(id);
    return noErr;
}

OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32)
{
    AUElement* e = GetScope(scope).GetElement(element);
    if (e == nullptr)
        return kAudioUnitErr_InvalidElement;
    // Without this test the element would add the unknown id, which would then appear in the
    // parameter list and in saved state.
    if (!e->HasParameter(id))
        return kAudioUnitErr_InvalidParameter;
    e->SetParameter(id, value);
    return noErr;
}

// Lists the ids of the scope's element 0. Callers run it twice: with a null list to learn the
// count, then with room for that many ids. A scope without elements gives a count of 0 and no
// error.
OSStatus AUBase::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count)
{
    const AUElement* e = GetScope(scope).GetElement(0);
    count = 0;
    if (e == nullptr)
        return noErr;
    for (const auto& entry : e->GetParameters())
    {
        if (list != nullptr)
            list[count] = entry.first;
        ++count;
    }
    return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*)
{
    return kAudioUnitErr_InvalidProperty;
}

// Packs the global parameters into the dictionary's "data" entry, 8 bytes each: id, then the
// float's bits, both big-endian. Id 3 at 1.0 becomes 00 00 00 03 3F 80 00 00. Input and output
// parameters are not stored.
OSStatus AUBase::SaveState(CFPropertyListRef* state)
{
    if (state == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    std::vector<std::uint8_t> bytes;
    for (const auto& [id, value] : Globals()->GetParameters())
    {
        UInt32 bits = 0;
        // Copies the bit pattern, not the number, so the value comes back exactly.
        std::memcpy(&bits, &value, 4);
        putBigEndian(bytes, id);
        putBigEndian(bytes, bits);
    }
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable();
    CFNumberRef version = CFNumberCreateSInt32(0);
    CFDataRef data = CFDataCreate(bytes.data(), long(bytes.size()));
    CFDictionarySetValue(dictionary, "version", version);
    CFDictionarySetValue(dictionary, "data", data);
    // The references from the two create calls are given up here. The dictionary itself is not
    // released: its reference passes to the caller.
    CFRelease(version);
    CFRelease(data);
    *state = dictionary;
    return noErr;
}

OSStatus AUBase::RestoreState(CFPropertyListRef state)
{
    if (!zvCFIsKind(state, ZvCFObject::Kind::dictionary))
        return kAudioUnitErr_InvalidPropertyValue;
    CFTypeRef data = CFDictionaryGetValue(state, "data");
    // A state without "data" counts as success and leaves the parameters as they are.
    if (data == nullptr)
        return noErr;
    const long length = CFDataGetLength(data);
    if (!zvCFIsKind(data, ZvCFObject::Kind::data) || length % 8 != 0)
        return kAudioUnitErr_InvalidPropertyValue;
    const UInt8* p = CFDataGetBytePtr(data);
    for (long at = 0; at < length; at += 8)
    {
        const UInt32 id = bigEndianAt(p + at);
        const UInt32 bits = bigEndianAt(p + at + 4);
        float value = 0.0f;
        std::memcpy(&value, &bits, 4);
        // Ids this unit does not have are skipped, so state saved with a different parameter set
        // still loads. Parameters absent from the data keep their current values.
        if (Globals()->HasParameter(id))
            Globals()->SetParameter(id, value);
    }
    return noErr;
}

// Stores the format without judging it; SetProperty has already refused a bad rate or zero
// channels. The old format is passed for overrides that need to compare.
OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription&, const AudioStreamBasicDescription& format)
{
    AUElement* e = GetScope(scope).GetElement(element);
    if (e == nullptr)
        return kAudioUnitErr_InvalidElement;
    e->SetStreamFormat(format);
    return noErr;
}

OSStatus AUBase::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&, AudioBufferList&, UInt32)
{
    return noErr;
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32)
{
    return noErr;
}

// Keeps exceptions from crossing into the host. A thrown OSStatus is returned unchanged and
// anything else becomes -1. The Dispatch methods put their state checks inside the call as well.
template <typename Call>
OSStatus AUBase::guarded(Call call)
{
    try
    {
        return call();
    }
    catch (OSStatus status)
    {
        return status;
    }
    catch (...)
    {
        return -1;
    }
}

OSStatus AUBase::DispatchInitialize()
{
    return guarded([&] {
        // Initialising twice succeeds without running Initialize again, so buffers in use are not
        // replaced.
        if (initialized)
            return noErr;
        const OSStatus status = Initialize();
        // The flag is set only on success. After a failure or an exception the unit stays
        // uninitialised, and its format can still be corrected.
        initialized = status == noErr;
        return status;
    });
}

void AUBase::DispatchCleanup()
{
    guarded([&] {
        // Cleanup is paired with a successful Initialize; calling this on an uninitialised unit
        // does not reach it.
        if (initialized)
            Cleanup();
        initialized = false;
        return noErr;
    });
}

OSStatus AUBase::DispatchReset()
{
    return guarded([&] { return Reset(kAudioUnitScope_Global, 0); });
}

OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32& size, Boolean& writable)
{
    return guarded([&] { return GetPropertyInfo(id, scope, element, size, writable); });
}

OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* data, UInt32& size)
{
    return guarded([&] {
        UInt32 needed = 0;
        Boolean writable = 0;
        const OSStatus status = GetPropertyInfo(id, scope, element, needed, writable);
        if (status != noErr)
            return status;
        // With null data the call is a size query, and success means only that size was filled in.
        if (data == nullptr)
        {
            size = needed;
            return noErr;
        }
        // On entry size is the caller's capacity, on return the bytes used. A Float64 property
        // with a capacity of 4 is refused before anything is written.
        if (size < needed)
            return kAudioUnitErr_InvalidPropertyValue;
        size = needed;
        return GetProperty(id, scope, element, data);
    });
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     const void* data, UInt32 size)
{
    return guarded([&] { return data == nullptr ? kAudioUnitErr_InvalidPropertyValue
                                                : SetProperty(id, scope, element, data, size); });
}

OSStatus AUBase::DispatchGetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                      AudioUnitParameterValue& value)
{
    return guarded([&] { return GetParameter(id, scope, element, value); });
}

OSStatus AUBase::DispatchSetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                      AudioUnitParameterValue value, UInt32 bufferOffset)
{
    return guarded([&] { return SetParameter(id, scope, element, value, bufferOffset); });
}

OSStatus AUBase::DispatchRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames)
{
    return guarded([&] {
        if (!initialized)
            return kAudioUnitErr_Uninitialized;
        // Buffers hold maxFramesPerSlice frames per channel. With a limit of 512, a request for
        // 513 would run past them.
        if (frames > maxFramesPerSlice)
            return kAudioUnitErr_InvalidPropertyValue;
        return Render(flags, stamp, frames);
    });
}

// Renders into the unit's own output buffers first, then delivers them to the caller's list. With
// a null list the result stays in output element 0.
OSStatus AUBase::DispatchRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames,
                               AudioBufferList* io)
{
    const OSStatus status = DispatchRender(flags, stamp, frames);
    if (status != noErr || io == nullptr)
        return status;
    return guarded([&] {
        AudioBufferList& output = Output(0)->GetBufferList();
        if (io->mNumberBuffers != output.mNumberBuffers)
            return kAudioUnitErr_FormatNotSupported;
        for (UInt32 c = 0; c < output.mNumberBuffers; ++c)
        {
            AudioBuffer& to = io->mBuffers[c];
            // A buffer without memory is pointed at the unit's own samples instead of receiving a
            // copy. The caller does not own that memory, and a later render overwrites it.
            if (to.mData == nullptr)
                to.mData = output.mBuffers[c].mData;
            else if (to.mDataByteSize < frames * sizeof(float))
                return kAudioUnitErr_InvalidPropertyValue;
            else
                std::memcpy(to.mData, output.mBuffers[c].mData, frames * sizeof(float));
            to.mDataByteSize = frames * UInt32(sizeof(float));
        }
        return noErr;
    });
}

// Processes samples the caller supplies, without pulling from an input source. They are copied
// into input element 0 so that ProcessBufferLists can write its result to io without overwriting
// input it has yet to read.
OSStatus AUBase::DispatchProcess(AudioUnitRenderActionFlags& flags, const AudioTimeStamp&, UInt32 frames,
                                 AudioBufferList& io)
{
    return guarded([&] {
        if (!initialized)
            return kAudioUnitErr_Uninitialized;
        if (frames > maxFramesPerSlice)
            return kAudioUnitErr_InvalidPropertyValue;
        AudioBufferList& input = Input(0)->GetBufferList();
        if (io.mNumberBuffers != input.mNumberBuffers)
            return kAudioUnitErr_FormatNotSupported;
        for (UInt32 c = 0; c < io.mNumberBuffers; ++c)
        {
            // Null memory is refused here, unlike in DispatchRender, because these buffers carry
            // the input.
            if (io.mBuffers[c].mData == nullptr || io.mBuffers[c].mDataByteSize < frames * sizeof(float))
                return kAudioUnitErr_InvalidPropertyValue;
            std::memcpy(input.mBuffers[c].mData, io.mBuffers[c].mData, frames * sizeof(float));
            input.mBuffers[c].mDataByteSize = frames * UInt32(sizeof(float));
        }
        return ProcessBufferLists(flags, input, io, frames);
    });
}

// --- AUEffectBase ---------------------------------------------------------------------------------------

OSStatus AUEffectBase::Initialize()
{
    const UInt32 in = Input(0)->GetStreamFormat().mChannelsPerFrame;
    const UInt32 out = Output(0)->GetStreamFormat().mChannelsPerFrame;
    const AUChannelInfo* info = nullptr;
    const UInt32 count = SupportedNumChannels(&info);
    bool supported = false;
    // Both counts must match within one entry: with only {2, 2} in the table, one channel in and
    // two out is refused.
    for (UInt32 i = 0; i < count; ++i)
        supported = supported || (UInt32(info[i].inChannels) == in && UInt32(info[i].outChannels) == out);
    if (!supported)
        return kAudioUnitErr_FormatNotSupported;
    const UInt32 inputs = GetScope(kAudioUnitScope_Input).GetNumberOfElements();
    // Every input element gets buffers, not just the first, so further inputs can be pulled too.
    // This comes after the format check, so a refused format allocates nothing.
    for (UInt32 e = 0; e < inputs; ++e)
        Input(e)->AllocateBuffers(GetMaxFramesPerSlice());
    Output(0)->AllocateBuffers(GetMaxFramesPerSlice());
    return noErr;
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames)
{
    AUInputElement* input = Input(0);
    // Checked before any buffer is touched; an effect without an active input reports an error
    // rather than rendering silence.
    if (!input->IsActive())
        return kAudioUnitErr_InvalidElement;
    const OSStatus status = input->PullInput(flags, stamp, 0, frames);
    if (status != noErr)
        return status;
    AudioBufferList& output = Output(0)->GetBufferList();
    // ProcessBufferLists should see this slice's length, not the allocated one: 128 frames give
    // 512 bytes per channel.
    for (UInt32 c = 0; c < output.mNumberBuffers; ++c)
        output.mBuffers[c].mDataByteSize = frames * 4;
    return ProcessBufferLists(flags, input->GetBufferList(), output, frames);
}
