#pragma once

#include "platform/vst3/ZvVst3Bus.h"
#include "platform/vst3/ZvVst3Object.h"
#include "platform/vst3/ZvVst3Parameter.h"

#include <atomic>
#include <string_view>

namespace Steinberg::Vst
{
class EditorView;

// Base of a plug-in whose one object is both the audio processor and the edit controller. It keeps the host
// context, the component handler, the process setup, the audio buses and the parameter objects, and answers
// every interface below with the defaults a plain effect needs; subclasses override what they serve.
// Threads: process() runs on the host's audio thread; everything else on the host's user-interface thread.
// None of these defaults lets an exception reach the host; an override that can throw should run its body
// through guardedHostCall.
class SingleComponentEffect : public FObject,
                              public IEditController,
                              public IEditController2,
                              public IConnectionPoint,
                              public IUnitInfo,
                              public IComponent,
                              public IAudioProcessor,
                              public IProcessContextRequirements
{
public:
    SingleComponentEffect();
    ~SingleComponentEffect() override;

    ZV_VST3_OBJECT_METHODS(SingleComponentEffect, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

    // IPluginBase (shared by IComponent and IEditController). initialize keeps the context (a second call
    // without terminate is refused); terminate drops context, handler, peer, parameters and buses.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    // Component and controller state are one operation in a single-component effect: both interfaces'
    // getState/setState land here. The defaults store nothing (kNotImplemented).
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // IAudioProcessor. setBusArrangements takes one arrangement per existing audio bus; setupProcessing keeps
    // the setup when its sample size is one canProcessSampleSize accepts (32-bit by default).
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    // Audio thread.
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements: the flags in processContextRequirements.
    uint32 PLUGIN_API getProcessContextRequirements() override;

    // IEditController, over the parameter container.
    tresult PLUGIN_API setComponentState(IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override;
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // IEditController2
    tresult PLUGIN_API setKnobMode(KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) override;
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) override;

    // IConnectionPoint: one peer. A connection to this object itself holds no reference.
    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    tresult PLUGIN_API notify(IMessage* message) override;

    // IUnitInfo: the root unit only, no program lists.
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                           String128 name) override;
    UnitID PLUGIN_API getSelectedUnit() override;
    tresult PLUGIN_API selectUnit(UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                    UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

    // For subclasses and editors (user-interface thread). The edit calls go to the host's component handler;
    // without one they answer kResultFalse.
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);
    tresult restartComponent(int32 flags);

    FUnknown* getHostContext() const { return hostContext; }
    IComponentHandler* getComponentHandler() const { return componentHandler; }
    IConnectionPoint* getPeer() const { return peerConnection; }
    const ProcessSetup& getProcessSetup() const { return processSetup; }
    int32 getKnobMode() const { return knobMode; }
    IoMode getIoMode() const { return ioMode; }

    // Called by an EditorView when the host attaches it to, or removes it from, a window.
    virtual void editorAttached(EditorView* editor);
    virtual void editorRemoved(EditorView* editor);

protected:
    // Buses, named in UTF-8. They may throw std::bad_alloc: call them inside a guarded initialize.
    AudioBus* addAudioInput(std::string_view name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(std::string_view name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    AudioBus* getAudioInput(int32 index) const;
    AudioBus* getAudioOutput(int32 index) const;
    void removeAudioBusses();

    BusList* getBusList(MediaType type, BusDirection dir);

    ParameterContainer parameters;
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    uint32 processContextRequirements = 0;

private:
    FUnknown* hostContext = nullptr;
    IComponentHandler* componentHandler = nullptr;
    IConnectionPoint* peerConnection = nullptr;
    bool peerReferenced = false;
    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    BusList eventOutputs{kEvent, kOutput};
    int32 knobMode = kCircularMode;
    IoMode ioMode = kSimple;
    UnitID selectedUnit = kRootUnitId;
};
}
