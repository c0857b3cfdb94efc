#pragma once

// Our stand-in for the Audio Unit base classes: elements and scopes, AUBase with its property, parameter,
// state and render operations, and AUEffectBase (channel check, render of input 0 into output 0). The
// Dispatch* calls are what a host reaches: an OSStatus thrown inside becomes the call's status.
//
// Threads: the host's main thread for everything but render; DispatchRender on the host's render thread
// (it allocates nothing: buffers are made by Initialize).

#include "platform/au/AUCoreFoundation.h"
#include "platform/au/AUTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AUElement
{
public:
    virtual ~AUElement() = default;

    void UseIndexedParameters(int count);
    // Throws kAudioUnitErr_InvalidParameter for an id the element does not hold.
    AudioUnitParameterValue GetParameter(AudioUnitParameterID id) const;
    void SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
    bool HasParameter(AudioUnitParameterID id) const { return parameters.count(id) != 0; }
    const std::map<AudioUnitParameterID, AudioUnitParameterValue>& GetParameters() const { return parameters; }

    void SetName(const char* text) { name = text != nullptr ? text : ""; }
    const std::string& GetName() const { return name; }

    const AudioStreamBasicDescription& GetStreamFormat() const { return format; }
    void SetStreamFormat(const AudioStreamBasicDescription& f) { format = f; }

    // Buffers of `frames` frames per channel of the format; made on the main thread.
    void AllocateBuffers(UInt32 frames);
    bool BuffersPrepared() const { return !storage.empty(); }
    // The element's buffer list; throws -1 when no buffers were made.
    AudioBufferList& GetBufferList();
    float* GetChannel(UInt32 channel);

private:
    std::map<AudioUnitParameterID, AudioUnitParameterValue> parameters;
    std::string name;
    AudioStreamBasicDescription format;
    std::vector<std::vector<float>> storage;
    std::vector<std::uint8_t> listBytes;
};

// An input: active when the host connected a source (a render callback here).
class AUInputElement : public AUElement
{
public:
    using Source = std::function<OSStatus(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp,
                                          UInt32 frames, AudioBufferList& buffers)>;
    void SetSource(Source s) { source = std::move(s); }
    bool IsActive() const { return static_cast<bool>(source); }
    // Fills the element's buffers from its source.
    OSStatus PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, AudioUnitElement element,
                       UInt32 frames);

private:
    Source source;
};

class AUScope
{
public:
    AUScope(AudioUnitScope id, bool inputs) : scopeId(id), makesInputs(inputs) {}
    void SetNumberOfElements(UInt32 count);
    UInt32 GetNumberOfElements() const { return UInt32(elements.size()); }
    // nullptr for an element that does not exist.
    AUElement* GetElement(UInt32 index) const;

private:
    AudioUnitScope scopeId;
    bool makesInputs;
    std::vector<std::unique_ptr<AUElement>> elements;
};

class AUBase
{
public:
    explicit AUBase(void* componentInstance);
    virtual ~AUBase() = default;
    AUBase(const AUBase&) = delete;
    AUBase& operator=(const AUBase&) = delete;

    virtual void PostConstructor() { CreateElements(); }
    virtual UInt32 Version() { return 0; }
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& size, Boolean& writable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void* data);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, UInt32 size);

    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& value);
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffset);
    virtual OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count);
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);
    virtual OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings);

    // The standard state: the global parameters as "data" (pairs of big-endian id and value bits).
    virtual OSStatus SaveState(CFPropertyListRef* state);
    virtual OSStatus RestoreState(CFPropertyListRef state);
    virtual OSStatus GetPresets(CFArrayRef*) const { return kAudioUnitErr_InvalidProperty; }

    virtual UInt32 GetNumCustomUIComponents() { return 0; }
    virtual void GetUIComponentDescs(AudioComponentDescription*) {}
    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** info);

    virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& previous,
                                        const AudioStreamBasicDescription& format);
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& input,
                                        AudioBufferList& output, UInt32 frames);
    virtual OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames);

    void CreateElements();
    AUElement* Globals() const { return GetScope(kAudioUnitScope_Global).GetElement(0); }
    AUScope& GetScope(AudioUnitScope scope) const;
    // Throw kAudioUnitErr_InvalidElement for an element that does not exist.
    AUInputElement* Input(UInt32 element) const;
    AUElement* Output(UInt32 element) const;
    UInt32 GetMaxFramesPerSlice() const { return maxFramesPerSlice; }
    Float64 GetSampleRate() const;
    void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);
    bool IsInitialized() const { return initialized; }
    void* GetComponentInstance() const { return componentInstance; }

    HostCallbackInfo mHostCallbackInfo;

    // What a host calls.
    OSStatus DispatchInitialize();
    void DispatchCleanup();
    OSStatus DispatchReset();
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& size, Boolean& writable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                 UInt32& size);
    OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, UInt32 size);
    OSStatus DispatchGetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& value);
    OSStatus DispatchSetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffset);
    // Renders into output element 0's buffers.
    OSStatus DispatchRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames);
    // Renders and hands the host the output: buffers of `io` without memory point at the element's, the
    // others receive a copy.
    OSStatus DispatchRender(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames,
                            AudioBufferList* io);
    // The process call of effects: `io` holds the input and receives the output (the input is copied to
    // input element 0's buffers first, so the processing never reads what it wrote).
    OSStatus DispatchProcess(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames,
                             AudioBufferList& io);

private:
    template <typename Call>
    OSStatus guarded(Call call);

    void* componentInstance;
    bool initialized = false;
    UInt32 maxFramesPerSlice = 1156;
    std::unique_ptr<AUScope> scopes[3];
};

class AUEffectBase : public AUBase
{
public:
    AUEffectBase(void* componentInstance, bool inPlace) : AUBase(componentInstance), processesInPlace(inPlace) {}

    // Checks the channel counts against SupportedNumChannels and makes the buffers.
    OSStatus Initialize() override;
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames) override;
    bool ProcessesInPlace() const { return processesInPlace; }

private:
    bool processesInPlace;
};
