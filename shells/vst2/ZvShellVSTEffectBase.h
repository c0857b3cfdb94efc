#pragma once

// The format glue between a VST2 host and the plug-in framework: owns the environment, the processing host,
// the type group and the plug-in; forwards blocks and parameter changes, answers the host's texts and
// capability questions, keeps the state as a ZvVst2Chunk and runs the processing watchdog.
//
// Threads:
// - processReplacing: the host's audio thread. No allocation, lock, log or exception; it may try (never wait
//   for) the state lock to apply parameter values that arrived on the audio thread.
// - setParameter / getParameter: any thread. getParameter reads a lock-free copy of the normalized values;
//   setParameter applies at once off the audio thread, and on the audio thread when the state lock is free,
//   else the value waits (lock-free) until the next block, UI call or watchdog tick applies it.
// - every dispatcher opcode: the host's UI side, serialised against the module's message loop (the module's
//   UI lock) and against the audio thread's parameter application (the state lock).
// - the watchdog: the module's message loop, every 100 ms.
// The plug-in is replaced and its DSP state reset only while no block runs: a block that meets such a change
// leaves silence. A reset asked for by the watchdog goes through the reset gate: it designs on the message
// thread and resets the DSP state at the start of the next block; the watchdog is off while the host processes
// offline.

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/shell/ZvShellHostNotices.h"
#include "core/shell/ZvShellPlugInProcessingHost.h"
#include "core/shell/ZvShellResetGate.h"
#include "platform/vst2/ZvVst2Arrangement.h"
#include "platform/vst2/ZvVst2Effect.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IVekPlugInTypeGroup;
class ZvGenericPreset;

// "Compressor" becomes "Cmp" (in names of at least 10 characters), then spaces and then lower-case vowels go
// from the end until the name fits `limit`; then it is cut. Any thread.
std::string shortenParameterName(const std::string& name, std::size_t limit);

class ZvShellVSTEffectBase : public Zv::Vst2::ZvVst2Effect, private juce::Timer, private ZvShellHostNotices::Sink
{
public:
    explicit ZvShellVSTEffectBase(Zv::Vst2::HostCallback host);
    ~ZvShellVSTEffectBase() override;

    // --- Host operations ----------------------------------------------------------------------------------
    void open() override;
    void close() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) override;
    void setParameter(std::int32_t index, float value) override;
    float getParameter(std::int32_t index) override;
    void getProgramName(char* text) override;
    void getParameterLabel(std::int32_t index, char* text) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterName(std::int32_t index, char* text) override;
    std::int32_t getChunk(void** data, bool isPreset) override;
    std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) override;
    bool canParameterBeAutomated(std::int32_t index) override;
    bool string2parameter(std::int32_t index, char* text) override;
    bool getParameterProperties(std::int32_t index, Zv::Vst2::ParameterProperties* properties) override;
    bool setSpeakerArrangement(Zv::Vst2::SpeakerArrangement* input, Zv::Vst2::SpeakerArrangement* output) override;
    bool getSpeakerArrangement(Zv::Vst2::SpeakerArrangement** input, Zv::Vst2::SpeakerArrangement** output) override;
    bool setBypass(bool on) override;
    std::int32_t getGetTailSize() override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    std::int32_t getPlugCategory() override;
    std::intptr_t vendorSpecific(std::int32_t lArg, std::intptr_t lArg2, void* ptr, float opt) override;
    std::int32_t canDo(char* text) override;
    // Every opcode under the module's UI lock and the state lock; exceptions answer 0.
    std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                             float opt) override;

    // --- Own operations --------------------------------------------------------------------------------------
    // After construction (creation thread): the first plug-in, the parameter count.
    virtual void postConstruct();
    virtual float normalizedToPlain(std::int32_t index, float normalized);
    virtual float plainToNormalized(std::int32_t index, float plain);
    // Editor glue: the host's begin/end of a gesture for a four-character id (-1 when unknown).
    virtual bool beginParameterEdit(std::uint32_t id);
    virtual bool endParameterEdit(std::uint32_t id);
    virtual std::int32_t getChunkSize();
    virtual std::int32_t hasChunkTrailer() { return 1; }
    virtual void processBlock(std::int32_t frames, std::int32_t inputCount, float** inputs, std::int32_t outputCount,
                              float** outputs);
    virtual bool hasTail() { return tailFlag; }
    virtual std::uint32_t getPlugInVersion() { return plugInVersion; }
    virtual void updateProcessingSetup();
    virtual void syncCoefficientQueue() {}
    virtual std::int32_t returnsFalse() { return -2; }
    virtual void resetPlugIn() {}
    virtual void selectPlugInForChannels() {}
    virtual void resetProcessing() {}
    virtual std::uint32_t storedIdToParameterId(std::uint32_t id) { return id; }
    virtual std::uint32_t parameterIdToStoredId(std::uint32_t id) { return id; }
    virtual void countEvent() {}
    virtual void buildSpeakerArrangements();

    // Readable by the editor glue and the tests (UI side unless noted).
    IVekPlugIn* getPlugIn() const { return plugIn; }
    int parameterIndexOfId(std::uint32_t id) const;
    std::int32_t getInputChannels() const { return inputChannels; }
    std::int32_t getOutputChannels() const { return outputChannels; }
    double getHostSampleRate() const { return double(sampleRate); }
    // Any thread: the tempo the last block's time record gave (120 without one).
    double queryHostTime() const { return tempo.load(std::memory_order_relaxed); }
    VekPlugInEnvironment& getEnvironment() { return environment; }
    ZvShellPlugInProcessingHost& getProcessingHost() { return processingHost; }
    // Any thread: shells alive in this module.
    static int liveInstances();
    // The watchdog's limit in seconds: 2 x block size / sample rate in single precision, at least 0.1.
    static double watchdogLimitSeconds(std::int32_t blockSize, float sampleRate);
    // Any thread (tests): the clock the blocks and the watchdog read, in the toolkit's high-resolution ticks;
    // null gives back the toolkit's clock.
    using TickSource = std::int64_t (*)();
    static void setTickSource(TickSource source);
    // The module's loop under its UI lock (every 100 ms; tests call it directly): applies waiting values,
    // tells the editor, runs the watchdog.
    void serviceMessageTick();

protected:
    // Runs `work` while no block is processed: blocks arriving meanwhile leave silence. Caller holds the
    // state lock.
    template <class Fn>
    void whileNotProcessing(Fn&& work);
    // The reset sequence at once (caller holds the state lock; no block runs during it).
    void resetSequenceNow();
    // The reset sequence's design part now and its DSP part at the start of the next block.
    void resetSequenceBeforeNextBlock();
    // Applies parameter values that arrived on the audio thread (caller holds the state lock).
    void applyPendingValues();
    // Message side, under the UI and state locks: the editor hears of host values that went through the
    // mailbox (set from the audio side or during a block), in index order.
    void deliverHostNotices();
    // Copies every normalized value into the lock-free copy getParameter reads (state lock held).
    void refreshShownValues();
    // The parameter-count dependent buffers (construction only).
    void sizeParameterBuffers(int count);
    std::mutex& stateLockForSubclass() { return stateLock; }
    // The notices of changes the plug-in makes itself, for the current plug-in: drop them before the plug-in
    // goes, follow the new one after it came (state lock held).
    void followPlugIn();
    void dropNotices() { notices.reset(); }
    bool validIndex(std::int32_t index) const { return plugIn != nullptr && index >= 0 && index < parameterCount; }

    VekPlugInEnvironment environment;
    ZvShellPlugInProcessingHost processingHost;
    IVekPlugInTypeGroup* typeGroup = nullptr;
    IVekPlugIn* plugIn = nullptr;
    std::vector<std::uint8_t> chunkBuffer;
    bool tailFlag = false;
    std::int32_t parameterCount = 0;
    std::uint32_t typeCode = 0;
    std::uint32_t manufacturerCode = 0;
    std::string effectName;
    std::string vendorName;
    std::uint32_t plugInVersion = 0x40002;
    std::int32_t inputChannels = 2;
    std::int32_t outputChannels = 2;
    std::atomic<std::int64_t> lastBlockTicks{0};
    std::atomic<bool> processingPending{false};
    Zv::Vst2::ZvVst2Arrangement inputArrangement;
    Zv::Vst2::ZvVst2Arrangement outputArrangement;
    float tailValue = 0.0f;
    // The plug-in type's channel count the blocks are built for (1 or 2); 0 while there is none.
    std::atomic<int> blockChannels{0};

private:
    void timerCallback() override;
    // Changes the plug-in makes itself: getParameter reads them at once; the host hears of each value that
    // moved through audioMasterAutomate (hosts that do not read the values again on a refresh follow too), of
    // more than one also through audioMasterUpdateDisplay, from the UI side once the state lock is free (never
    // from the audio thread). A chunk the host sets is told as audioMasterUpdateDisplay only.
    bool showValue(int index) override;
    bool canReportNow() override;
    void reportSingleValue(int index) override;
    void reportAllValues(std::span<const int> moved) override;
    void flushHostReports();
    // The steps open and resume share: plug-in choice, reset, latency, queue sync, processing setup.
    void prepareForProcessing();
    bool applyOrQueue(std::int32_t index, float value);
    void setParameterLocked(std::int32_t index, float value);
    bool parseParameterText(std::int32_t index, const char* text, float& normalized);
    void formatParameterText(std::int32_t index, float normalized, char* text);

    std::mutex stateLock;
    // The thread that holds the state lock (none: a default id); the host is not called while it is held.
    std::atomic<std::thread::id> stateLockOwner{};
    std::unique_ptr<ZvShellHostNotices> notices;
    std::atomic<std::thread::id> audioThread{};
    std::atomic<bool> inProcess{false};
    std::atomic<bool> exclusive{false};
    ZvShellResetGate resetGate;
    // Audio thread: the block's place on the host's timeline, from its time record.
    ZvShellResetGate::BlockPosition blockPosition;
    std::atomic<bool> offline{false};
    std::atomic<double> tempo{120.0};
    std::unique_ptr<std::atomic<float>[]> shownValues;
    std::unique_ptr<std::atomic<float>[]> pendingValues;
    std::unique_ptr<std::atomic<bool>[]> pendingFlags;
    std::atomic<bool> anyPending{false};
    std::unique_ptr<std::atomic<bool>[]> hostNoticeFlags;
    std::atomic<bool> anyHostNotice{false};
    bool usesMessageThread = false;
};

template <class Fn>
void ZvShellVSTEffectBase::whileNotProcessing(Fn&& work)
{
    struct Raise
    {
        std::atomic<bool>& flag;
        ~Raise() { flag.store(false); }
    };
    const bool nested = exclusive.exchange(true);
    if (nested)
    {
        work();
        return;
    }
    Raise lowered{exclusive};
    // A block in flight finishes (blocks are short); new ones see the flag and stay silent.
    if (audioThread.load() != std::this_thread::get_id())
        while (inProcess.load())
            std::this_thread::yield();
    work();
}
