#pragma once

// Base of a VST2 effect: owns the effect record the host holds, maps the dispatcher's opcodes onto
// virtual operations (with the interface's default answers) and offers the calls back into the host.
//
// Threads: the host decides. processReplacing, setParameter and getParameter come on the audio thread
// (setParameter also from the UI side); the dispatcher's opcodes on the UI thread. A derived effect guards
// its own state; this base keeps only plain setup values. No exception leaves an entry point: one thrown by
// an operation is answered with 0 (nothing processed, outputs cleared by the derived class).
// effClose runs close() and then deletes the object.

#include "platform/vst2/ZvVst2Abi.h"

namespace Zv::Vst2
{
class ZvVst2Editor;

class ZvVst2Effect
{
public:
    ZvVst2Effect(HostCallback host, std::int32_t programs, std::int32_t parameters);
    virtual ~ZvVst2Effect();

    ZvVst2Effect(const ZvVst2Effect&) = delete;
    ZvVst2Effect& operator=(const ZvVst2Effect&) = delete;

    Effect* getEffect() { return &effect; }
    // The object behind an effect record made by this class; null for any other record.
    static ZvVst2Effect* fromEffect(Effect* effect);

    // --- Setup (before the host sees the record, or on the UI thread) -----------------------------------
    void setNumInputs(std::int32_t n) { effect.numInputs = n; }
    void setNumOutputs(std::int32_t n) { effect.numOutputs = n; }
    void setNumParameters(std::int32_t n) { effect.numParams = n; }
    void setUniqueId(std::int32_t id) { effect.uniqueId = id; }
    void setVersion(std::int32_t v) { effect.version = v; }
    void setInitialDelay(std::int32_t samples) { effect.initialDelay = samples; }
    void setFlag(std::int32_t flag, bool on);
    void canProcessReplacing(bool on = true) { setFlag(EffectFlags::canReplacing, on); }
    void programsAreChunks(bool on = true) { setFlag(EffectFlags::programChunks, on); }
    // Takes ownership; sets or clears the has-editor flag. The old editor is deleted.
    void setEditor(ZvVst2Editor* editor);
    ZvVst2Editor* getEditor() const { return editor; }
    // Deletes the editor now (derived destructors that must control the order call it).
    void deleteEditor();

    float getSampleRate() const { return sampleRate; }
    std::int32_t getBlockSize() const { return blockSize; }
    std::int32_t getCurrentProgram() const { return currentProgram; }

    // --- Calls into the host -----------------------------------------------------------------------------
    // 0 when the host gave no callback.
    std::intptr_t callHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0f);
    // Host's version answer (0: a host that cannot run us).
    std::intptr_t hostVersion() { return callHost(HostOpcode::version); }
    // Our setParameter, then the host's automate.
    void setParameterAutomated(std::int32_t index, float value);
    bool beginEdit(std::int32_t index) { return callHost(HostOpcode::beginEdit, index) != 0; }
    bool endEdit(std::int32_t index) { return callHost(HostOpcode::endEdit, index) != 0; }
    bool sizeWindow(std::int32_t width, std::int32_t height)
    {
        return callHost(HostOpcode::sizeWindow, width, height) != 0;
    }
    // The host's time record for the wanted fields, or null.
    const TimeInfo* getTimeInfo(std::int32_t filter);
    std::intptr_t getCurrentProcessLevel() { return callHost(HostOpcode::getCurrentProcessLevel); }

    // --- Operations (defaults as the interface defines them) ------------------------------------------------
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(std::int32_t size) { blockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, std::int32_t frames) = 0;
    virtual void processDoubleReplacing(double**, double**, std::int32_t) {}
    virtual void setParameter(std::int32_t, float) {}
    virtual float getParameter(std::int32_t) { return 0.0f; }
    virtual void setProgram(std::int32_t program) { currentProgram = program; }
    virtual std::int32_t getProgram() { return currentProgram; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* text) { *text = 0; }
    virtual bool getProgramNameIndexed(std::int32_t, std::int32_t, char*) { return false; }
    virtual void getParameterLabel(std::int32_t, char* text) { *text = 0; }
    virtual void getParameterDisplay(std::int32_t, char* text) { *text = 0; }
    virtual void getParameterName(std::int32_t, char* text) { *text = 0; }
    virtual std::int32_t getChunk(void** data, bool isPreset);
    virtual std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset);
    virtual std::int32_t processEvents(Events*) { return 0; }
    virtual bool canParameterBeAutomated(std::int32_t) { return true; }
    virtual bool string2parameter(std::int32_t, char*) { return false; }
    virtual bool getInputProperties(std::int32_t, PinProperties*) { return false; }
    virtual bool getOutputProperties(std::int32_t, PinProperties*) { return false; }
    virtual std::int32_t getPlugCategory() { return 0; }
    virtual bool setSpeakerArrangement(SpeakerArrangement*, SpeakerArrangement*) { return false; }
    virtual bool getSpeakerArrangement(SpeakerArrangement** input, SpeakerArrangement** output);
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual std::int32_t getVendorVersion() { return 0; }
    virtual std::intptr_t vendorSpecific(std::int32_t, std::intptr_t, void*, float) { return 0; }
    virtual std::int32_t canDo(char*) { return 0; }
    virtual std::int32_t getGetTailSize() { return 0; }
    virtual bool getParameterProperties(std::int32_t, ParameterProperties*) { return false; }
    virtual std::int32_t getVstVersion() { return kVstVersion; }
    virtual std::int32_t startProcess() { return 0; }
    virtual std::int32_t stopProcess() { return 0; }
    virtual bool setProcessPrecision(std::int32_t) { return false; }

    // The opcode switch; a derived class may wrap it (serialise, catch). Never called with effClose.
    virtual std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt);

protected:
    Effect effect;
    HostCallback host;
    ZvVst2Editor* editor = nullptr;
    float sampleRate = 44100.0f;
    std::int32_t blockSize = 1024;
    std::int32_t currentProgram = 0;
    std::int32_t numPrograms;
    std::int32_t numParams;

private:
    static std::intptr_t dispatchEntry(Effect* e, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
    static void processEntry(Effect* e, float** inputs, float** outputs, std::int32_t frames);
    static void processReplacingEntry(Effect* e, float** inputs, float** outputs, std::int32_t frames);
    static void processDoubleEntry(Effect* e, double** inputs, double** outputs, std::int32_t frames);
    static void setParameterEntry(Effect* e, std::int32_t index, float value);
    static float getParameterEntry(Effect* e, std::int32_t index);
};
}
