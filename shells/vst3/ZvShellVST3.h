#pragma once

// The object a VST3 host creates for the product: audio processor and edit controller in one. It owns the
// framework objects (environment, processing host, the product's type group, one plug-in), picks the mono or
// stereo type from the main input bus, passes blocks to the plug-in, maps VST3 parameters (ids are the
// plug-in's parameter indices) onto the plug-in's, keeps the state as the preset record and runs the
// processing watchdog.
//
// Threads: process() runs on the host's audio thread (no allocation, lock or log). Every other host call
// runs on the host's UI side under the module's UI lock (ZvModuleMessageThread), serialised against the
// module's message loop, which runs the watchdog timer. No exception leaves a host-facing operation.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/shell/ZvShellHostNotices.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "core/shell/ZvShellResetGate.h"
#include "platform/vst3/ZvVst3Platform.h"
#include "shells/vst3/ZvVst3ParameterMailbox.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class IVekPlugInTypeGroup;
class ZvGenericPreset;
class ZvVst3HostRunLoop;
class ZvVST3Editor;

class ZvShellVST3 : public Steinberg::Vst::SingleComponentEffect, private juce::Timer,
                    private ZvShellHostNotices::Sink
{
public:
    ZvShellVST3();
    ~ZvShellVST3() override;

    ZV_VST3_OBJECT_METHODS(ZvShellVST3, SingleComponentEffect)

    // Factory create function: a new shell as its IAudioProcessor face (null when construction fails).
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // true: nothing to do. false: a reset owed before the next block (core/shell/ZvShellResetGate.h); any thread.
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    // Audio thread.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // Asks for the tempo.
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

    // Component and controller state share this signature (one object): getState writes the record;
    // setState reads a record or a VST2 wrapper's state (at most 1 MiB) and always applies it.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;

    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    // A new editor view for the name "editor", else null.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool onlyCheck) override;
    Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) override;

    // For the editor glue (UI thread).
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id);
    Steinberg::tresult performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized);
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID id);
    void uiPerformEdit(std::uint32_t id, double plainValue);
    IVekPlugIn* getPlugIn() const { return plugIn; }
    double getTempo() const { return tempo.load(std::memory_order_relaxed); }
    double getHostSampleRate() const { return processSetup.sampleRate; }
    int getMainInputChannelCount() const;
    // Editor views register while they live; host-side parameter changes reach them (UI thread).
    void editorCreated(ZvVST3Editor* editor);
    void editorDeleted(ZvVST3Editor* editor);
    // The host context's run loop while it serves the toolkit, or null.
    ZvVst3HostRunLoop* getHostRunLoop() const { return hostRunLoop; }
    // This object's number, never given to another in the process.
    std::uint64_t getSerial() const { return serial; }
    // The latency check after a gesture's end: tells the host when the plug-in's latency changed.
    void checkLatency();

    // The index of a host id or four-character id: the plug-in's index of the id, else the id itself when it
    // is below the parameter count, else -1.
    int mapParameterId(std::uint32_t id) const;

    // The watchdog's limit in seconds: 2 x maximum block / sample rate, at least 0.1.
    static double watchdogLimitSeconds(std::int32_t maxBlockSize, double sampleRate);

private:
    void timerCallback() override;

    // Changes the plug-in makes itself reach the host: the controller's values, then one edit for a single
    // value or kParamValuesChanged for more (never from the audio thread).
    bool showValue(int index) override;
    bool canReportNow() override;
    void reportSingleValue(int index) override;
    void reportAllValues(std::span<const int> moved) override;
    // Registers the notices for the current plug-in (after it was made or replaced).
    void followPlugIn();

    void selectPlugInForChannels();
    // Tells the open editors that parameter `index` changed outside them.
    void tellEditors(int index);
    void rebuildHostParameters();
    void runSetActiveStep();
    // Sets a parameter from a host's normalized value, unless it equals the current one in single precision.
    void setFromNormalized(int index, double normalized);
    // Sets and flushes what real-time process() posted since the last call; under the UI lock.
    void takePostedValues(bool tellTheEditors = true);
    // Audio thread, real time: a host value the DSP hears from this block on, handed on to the message thread.
    void takeRealTimeValue(int index, double normalized) noexcept;
    // Audio thread: the DSP follows the plug-in's values again where the message side changed them since.
    void releaseOutdatedRealTimeValues() noexcept;
    void releaseRealTimeValue(int index) noexcept;
    // Audio thread, offline, under the UI lock: the values take what real time heard; the DSP follows them.
    void leaveRealTimeValues();
    // Message thread, processing stopped: a new plug-in holds none.
    void forgetRealTimeValues();
    // Plug-in reset: sample rate and flush now, queue sync and DSP state before the next block.
    void resetSequence();
    Steinberg::tresult mainBusCheck(Steinberg::Vst::SpeakerArrangement in, Steinberg::Vst::SpeakerArrangement out);
    Steinberg::tresult readState(Steinberg::IBStream* stream);
    // A VST2 wrapper's state: kResultOk applied, kResultFalse refused, kNotImplemented when not such a state.
    // A chunk's preset record is applied as a host state; a chunk without one sets its parameter records.
    Steinberg::tresult loadVst2Chunk(Steinberg::IBStream* stream);
    // A host state: values, snapshots and MIDI assignments become the record's; false (nothing changed) when
    // the plug-in refuses it.
    bool applyRecord(const ZvGenericPreset& record);

    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost processingHost;
    IVekPlugInTypeGroup* typeGroup = nullptr;
    IVekPlugIn* plugIn = nullptr;
    std::atomic<double> tempo{120.0};
    std::int32_t processMode = 0;
    std::int32_t reportedLatency = 0;
    std::int32_t typeIndex = -1;
    bool hasSidechain = false;
    bool usesMessageThread = false;
    // The host context's run loop, when it offers one, serves the toolkit instead of the module's thread.
    ZvVst3HostRunLoop* hostRunLoop = nullptr;

    // Keeps resets out of playback and runs the watchdog (never in offline mode).
    ZvShellResetGate resetGate;
    std::atomic<std::thread::id> audioThread{};
    // Real-time parameter changes from process(), taken on the message tick or at the next UI-side call.
    ZvVst3ParameterMailbox postedValues;
    // Audio thread: the indexes whose real-time value the plug-in holds, and the versions they were taken under.
    std::array<bool, ZvVst3ParameterMailbox::kSlots> held{};
    std::array<std::uint32_t, ZvVst3ParameterMailbox::kSlots> heldVersions{};
    int heldCount = 0;
    std::vector<ZvVST3Editor*> editors;
    const std::uint64_t serial;
    // Samples processed in real time since the last activation (audio thread), and whether the editor is still
    // to be painted ahead once they reach a quarter of a second (message loop).
    std::atomic<std::int64_t> realTimeSamples{0};
    bool editorAheadWanted = false;
    std::unique_ptr<ZvShellHostNotices> notices;
};
