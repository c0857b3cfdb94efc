#pragma once

// The product's Audio Unit: owns the environment, processing host, type group and plug-in; picks the plug-in
// type by the main input's channel count (a new plug-in when it changes); answers the effect base's parameter
// questions from the plug-in (logarithmic-taper parameters shown to the host as 0 to 1); keeps the state as
// the preset record in the class info ("ZvStateDataVersion" 2); resets the processing through the shells'
// reset gate (message part on the main thread, DSP part at the start of the next block).
//
// Threads: as TezAUEffectBase. processAudio touches only the plug-in's processing entry, the gate and atomics.

#include "core/framework/VekPlugInEnvironment.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "core/shell/ZvShellResetGate.h"
#include "mac/au/TezAUEffectBase.h"

#include <memory>

class IVekPlugInTypeGroup;
class ZvShellAUPH;

class ZvShellAU final : public TezAUEffectBase
{
public:
    explicit ZvShellAU(void* componentInstance);
    ~ZvShellAU() override;

    void PostConstructor() override;
    OSStatus Initialize() override;
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue& value) override;
    OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count) override;
    OSStatus SaveState(CFPropertyListRef* state) override;
    OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* strings) override;
    OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                const AudioStreamBasicDescription& previous,
                                const AudioStreamBasicDescription& format) override;

    float getParameterDefault(int index) override;
    std::uint32_t getParameterId(int index) override;
    const char* getParameterName(int index) override;
    bool isAutomatable(int index) override;
    std::uint32_t getDisplayStyle(int index) override;
    const char* const* getValueNames(int index) override;
    const char* getParameterUnit(int index) override;
    VekParseValueCallback getTextToValueCallback(int index) override;
    VekFormatValueCallback getFormatCallback(int index) override;
    VekFormatValueCallback getFormatWithUnitCallback(int index) override;
    double getParameterMinimum(int index) override;
    double getParameterMaximum(int index) override;
    std::uint32_t getTaper(int index) override;
    std::uint32_t getParameterGroupItem(int index) override;
    bool getParameterFlag(int index) override;
    double normalizedToValue(int index, double value) override;
    double valueToNormalized(int index, double value) override;
    bool formatValue(int index, double value, char* buffer, int length) override;
    bool parseValue(int index, const char* text, double& value) override;
    bool isBypassed() override;
    void setBypass(bool on) override;
    void processAudio(UInt32 frames, int inputCount, float* const* inputs, int outputCount,
                      float* const* outputs) override;
    void setPlugInParameter(std::uint32_t id, float value) override;
    bool acceptsGenericPreset(const ZvGenericPreset& record) override;
    bool applyGenericPreset(const ZvGenericPreset& record) override;
    bool getCurrentPresetRecord(ZvGenericPreset& record) override;
    void refreshPlugIn() override;
    void activatePlugIn() override;
    void resetPlugIn() override;
    std::string getClumpName(std::uint32_t clumpId, int desiredLength) override;
    void restoreLegacyState(CFPropertyListRef state) override;

    int getCurrentTypeIndex() const { return currentTypeIndex; }
    const ZvShellResetGate& getResetGate() const { return resetGate; }

    // Set while a host parameter notice is being sent (ZvShellAUPH).
    bool notifyGuard = false;
    // A value the plug-in changed itself: true when the host's value for it (as GetParameter answers) is
    // not the one it last set or was told of; that value is then the one told.
    bool takeHostNotice(int index);

private:
    bool isLogTaper(int index) const;
    // Makes the plug-in of the type at `index` the current one (the previous one goes); false when the group
    // has no such type.
    bool createPlugIn(int index);

    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost processingHost;
    std::unique_ptr<IVekPlugInTypeGroup> typeGroup;
    std::unique_ptr<ZvShellAUPH> parameterHandler;
    // Per index, the value (in GetParameter's terms) the host last set or was told of.
    std::vector<float> hostValues;
    ZvShellResetGate resetGate;
    int currentTypeIndex = -1;
    int typeIndexBase = 0;
};
