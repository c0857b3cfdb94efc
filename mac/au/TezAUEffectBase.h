#pragma once

// The Audio Unit effect base of the framework: the watchdog that resets the processing after the host stops
// rendering, Audio Unit parameter ids against parameter indices, the host's view of the parameters (info,
// value strings both ways, clump names, dependent parameters), value and latency notices, the view
// properties and the preset record kept in the class-info dictionary under "ZvGenericPresetData".
// Every parameter question goes through the own operations below; their defaults answer for a unit without
// parameters, and the shell answers them from its plug-in.
//
// Threads: host calls on the host's main (non-render) threads; ProcessBufferLists and processAudio on the
// render thread (no allocation, lock or log); the watchdog on the main run loop.

#include "platform/au/ZvAuPlatform.h"

#include "core/parameters/VekPlugInParameter.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class IVekPlugIn;
class ZvGenericPreset;

class TezAUEffectBase : public AUEffectBase
{
public:
    explicit TezAUEffectBase(void* componentInstance);
    ~TezAUEffectBase() override;

    void PostConstructor() override;
    UInt32 Version() override { return version; }
    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                             Boolean& writable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size) override;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 bufferOffset) override;
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& input,
                                AudioBufferList& output, UInt32 frames) override;
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& stamp, UInt32 frames) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
    OSStatus SaveState(CFPropertyListRef* state) override;
    // Applies "ZvGenericPresetData" only when it reads as a whole, checked record; a damaged record changes
    // nothing and answers kAudioUnitErr_InvalidPropertyValue.
    OSStatus RestoreState(CFPropertyListRef state) override;
    OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) override;
    UInt32 GetNumCustomUIComponents() override { return customUICount; }
    void GetUIComponentDescs(AudioComponentDescription* descriptions) override;
    Float64 GetLatency() override;
    Float64 GetTailTime() override { return tailTime; }
    bool SupportsTail() override { return supportsTail; }
    UInt32 SupportedNumChannels(const AUChannelInfo** info) override;

    // Own operations.
    virtual float getParameterDefault(int index);
    virtual std::uint32_t getParameterId(int index);
    virtual const char* getParameterName(int index);
    virtual bool isAutomatable(int index);
    virtual std::uint32_t getDisplayStyle(int index);
    virtual const char* const* getValueNames(int index);
    virtual const char* getParameterUnit(int index);
    virtual VekParseValueCallback getTextToValueCallback(int index);
    virtual VekFormatValueCallback getFormatCallback(int index);
    virtual VekFormatValueCallback getFormatWithUnitCallback(int index);
    virtual double getParameterMinimum(int index);
    virtual double getParameterMaximum(int index);
    virtual std::uint32_t getTaper(int index);
    virtual std::uint32_t getParameterGroupItem(int index);
    virtual bool getParameterFlag(int index);
    virtual double normalizedToValue(int index, double value) { (void)index; return value; }
    virtual double valueToNormalized(int index, double value) { (void)index; return value; }
    // A value's text by the plug-in's format callback (bounded to the buffer); false when there is none.
    virtual bool formatValue(int index, double value, char* buffer, int length);
    // Typed text to plain value; false when the text is not understood.
    virtual bool parseValue(int index, const char* text, double& value);
    virtual bool isBypassed() { return false; }
    virtual void setBypass(bool on);
    void beginParameterGesture(std::uint32_t id);
    void endParameterGesture(std::uint32_t id);
    virtual void processAudio(UInt32 frames, int inputCount, float* const* inputs, int outputCount,
                              float* const* outputs);
    virtual void setPlugInParameter(std::uint32_t id, float value);
    void notifyParameterValue(std::uint32_t id, float value);
    // Whether a record that was read whole fits the plug-in (checked before anything is restored).
    virtual bool acceptsGenericPreset(const ZvGenericPreset& record);
    // Applies a checked record; false when the plug-in refuses it.
    virtual bool applyGenericPreset(const ZvGenericPreset& record);
    // The current record; false when there is none to store.
    virtual bool getCurrentPresetRecord(ZvGenericPreset& record);
    virtual void afterRestore();
    virtual void beforeRestore() {}
    virtual void refreshPlugIn() {}
    virtual void afterInitialize() {}
    virtual void activatePlugIn() {}
    virtual void resetPlugIn() { renderPending.store(false); }
    virtual std::uint32_t auParameterIdForParameterId(std::uint32_t id) { return id; }
    virtual std::uint32_t parameterIdForAUParameterId(std::uint32_t id) { return id; }
    virtual std::string getClumpName(std::uint32_t clumpId, int desiredLength);
    virtual std::uint32_t getDependentParameterCount(std::uint32_t id);
    virtual OSStatus getDependentParameters(std::uint32_t id, AUDependentParameter* out);
    virtual void restoreLegacyState(CFPropertyListRef state) { (void)state; }

    // Posts a latency notice when the latency in samples changed.
    void announceLatency(int samples);
    // The watchdog's limit in nanoseconds for a slice of `frames` at `sampleRate`.
    static UInt64 watchdogLimitNanos(UInt32 frames, double sampleRate);
    // The watchdog's callout (every 0.1 s on the main run loop).
    void runWatchdog();
    bool isRenderPending() const { return renderPending.load(); }
    IVekPlugIn* getPlugIn() const { return plugIn; }

    // Where the Cocoa view factory lives: its bundle's path and its class name; false without a bundle.
    using CocoaViewLocator = bool (*)(std::string& bundlePath, std::string& factoryClassName);
    // Main thread: set by the Cocoa view classes; without one the CocoaUI property answers fnfErr.
    static void setCocoaViewLocator(CocoaViewLocator locator);

protected:
    // Parameter index of an Audio Unit id; -1 when it is not one.
    int indexOfAUParameterId(std::uint32_t id);
    // Called by the watchdog when the host stopped rendering for longer than the limit.
    virtual void watchdogExpired() { resetPlugIn(); }

    std::uint8_t customUICount = 0;
    bool supportsTail = false;
    double tailTime = 0.0;
    int parameterCount = 0;
    std::uint32_t viewSubType = 0;
    std::uint32_t viewManufacturer = 0;
    std::uint32_t version = 0;
    IVekPlugIn* plugIn = nullptr;
    std::atomic<UInt64> lastRenderHostTime{0};
    std::atomic<bool> renderPending{false};
    bool initialized = false;
    float announcedLatency = 0.0f;
    std::map<std::uint32_t, int> parameterIdToIndex;
    std::map<std::uint32_t, std::vector<std::uint32_t>> dependentParameters;

private:
    OSStatus getCocoaViewInfo(AudioUnitCocoaViewInfo& info);
    OSStatus stringFromValue(AudioUnitParameterStringFromValue& record);
    OSStatus valueFromString(AudioUnitParameterValueFromString& record);
    void postEvent(UInt32 type, std::uint32_t id);

    void* watchdogTimer = nullptr;
    struct
    {
        const char* path = "/Library/Audio/Plug-Ins/Components";
        int projectId = 65;
        int key = -1;
        int semaphoreId = -1;
    } componentsSemaphore;
};
