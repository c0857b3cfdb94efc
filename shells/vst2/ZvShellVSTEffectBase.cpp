/*
 * Carries a plug-in through the VST2 calls of a host: opcodes, audio blocks, parameters, texts and
 * saved state. Opcodes outside the audio group, and parameter sets from other threads, take the
 * module's UI lock first and the state lock second. The audio thread tries the state lock for a
 * bounded time and otherwise leaves values in per-parameter atomics, which the next holder of the
 * lock applies. Reports to the host are flushed after the state lock is given back, since the host
 * may call straight back in. The derived class chooses the plug-in, so postConstruct has to follow
 * the constructor.
 */
#include "shells/vst2/ZvShellVSTEffectBase.h"

#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/ZvFloatingPointGuard.h"
#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "core/parameters/ZvParameterText.h"
#include "core/text/ZvTextUtilities.h"
#include "platform/vst3/ZvVst3ModuleEntry.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/common/ZvVst2Chunk.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/common/ZvModuleTicker.h"
#include "shells/gui/ZvShellViewHeaderSlot.h"
#include "shells/vst2/ZvShellVSTEffectEditor.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Zv::Vst2;
using Zv::ZvModuleMessageThread;

namespace
{
// Shells alive in this module; the destructor that takes it from 1 to 0 may release the module's
// shared objects.
std::atomic<int> liveCount{0};
// Replaces the clock when set; null means the toolkit's high-resolution ticks.
std::atomic<ZvShellVSTEffectBase::TickSource> tickSource{nullptr};

std::int64_t nowTicks()
{
    const ZvShellVSTEffectBase::TickSource source = tickSource.load(std::memory_order_relaxed);
    return source != nullptr ? source() : juce::Time::getHighResolutionTicks();
}

// What vendorSpecific returns for a yes; 0 is its no.
constexpr std::intptr_t kBeef = 0xBEEF;
// Tries of the state lock on the audio thread before a value waits for the next chance.
constexpr int kAudioLockTries = 4096;

// Bounded copy of at most `characters` characters, always terminated.
void copyText(char* destination, const char* source, int characters)
{
    copyCString(destination, source == nullptr ? "" : source, std::size_t(characters) + 1, 3);
}

// True leaves the mutex locked and the caller must unlock it. It spins for a bounded number of
// tries and does not sleep, so the audio thread is not parked behind a slow holder.
bool tryLockBriefly(std::mutex& m)
{
    for (int i = 0; i < kAudioLockTries; ++i)
    {
        if (m.try_lock())
            return true;
        _mm_pause();
    }
    return false;
}

// Marks the calling thread as the state lock's holder while it lives (the lock is taken by the caller).
class StateLockHolder
{
public:
    // The earlier owner is kept and put back by the destructor. The object must be destroyed
    // before the lock is released, or its store could wipe out the mark of the next holder.
    explicit StateLockHolder(std::atomic<std::thread::id>& ownerIn)
        : owner(ownerIn), previous(ownerIn.exchange(std::this_thread::get_id()))
    {
    }
    ~StateLockHolder() { owner.store(previous); }
    StateLockHolder(const StateLockHolder&) = delete;
    StateLockHolder& operator=(const StateLockHolder&) = delete;

private:
    std::atomic<std::thread::id>& owner;
    std::thread::id previous;
};
}

// Shortens in stages and stops as soon as the name fits. With a limit of 7, "Compressor Attack"
// becomes "Cmp Attack", then "CmpAttack" without the space, "CmpAttck" without its last small
// vowel, and is finally cut to "CmpAttc".
std::string shortenParameterName(const std::string& source, std::size_t limit)
{
    std::string name = source;
    if (name.size() > limit && name.size() >= 10)
        if (const auto at = name.find("Compressor"); at != std::string::npos)
            name.replace(at, 10, "Cmp");
    // Runs from the end so that the start of the name, which tells parameters apart best, is kept
    // longest; erasing at i leaves the positions still to visit unmoved.
    auto dropFromEnd = [&](auto isDropped) {
        for (std::size_t i = name.size(); i-- > 0 && name.size() > limit;)
            if (isDropped(name[i]))
                name.erase(i, 1);
    };
    dropFromEnd([](char c) { return c == ' '; });
    dropFromEnd([](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; });
    if (name.size() > limit)
        name.resize(limit);
    return name;
}

ZvShellVSTEffectBase::ZvShellVSTEffectBase(HostCallback host)
    : ZvVst2Effect(host, 0, 0), processingHost(&processEnvironment())
{
    ZvModuleMessageThread::acquire();
    // Records that the acquire above is owed a release in the destructor.
    usesMessageThread = true;
    numPrograms = 1;
    effect.numPrograms = 1;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    programsAreChunks();
    canProcessReplacing();
    setFormatFamilyName("vst");
    liveCount.fetch_add(1);
    VekHostCallbacks& callbacks = environment.getHostCallbacks();
    callbacks.enabled = 1;
    // Answers from the atomic that processReplacing stores, so a question about the tempo takes no
    // lock.
    callbacks.tempo = [this] { return tempo.load(std::memory_order_relaxed); };
}

ZvShellVSTEffectBase::~ZvShellVSTEffectBase()
{
    {
        // This scope closes before the message thread is released below, so both locks are free by
        // then.
        ZvModuleMessageThread::ScopedUiLock uiLock;
        const std::lock_guard<std::mutex> lock(stateLock);
        // Leaves the ticker before anything is torn down, so that no later tick works on a shell
        // without its plug-in. The notices are bound to the plug-in and therefore go before it.
        Zv::ZvModuleTicker::leave(*this);
        notices.reset();
        deleteEditor();
        std::vector<std::uint8_t>().swap(chunkBuffer);
        // The plug-in and its group go before the toolkit may shut down.
        blockChannels.store(0);
        if (plugIn != nullptr)
            plugIn->destroy();
        plugIn = nullptr;
        delete typeGroup;
        typeGroup = nullptr;
        // A module that a VST3 host entered releases its objects at its exit.
        if (liveCount.fetch_sub(1) == 1 && Zv::Vst3::moduleEntryCount() == 0)
            releaseModuleObjects();
    }
    if (usesMessageThread)
        ZvModuleMessageThread::release();
}

int ZvShellVSTEffectBase::liveInstances() { return liveCount.load(); }

// Twice the length of a block, but at least 0.1 s: 512 frames at 48000 Hz are 0.021 s and give
// 0.1, while 8192 frames at 44100 Hz give about 0.37. The negated test also catches a rate that is
// not a number.
double ZvShellVSTEffectBase::watchdogLimitSeconds(std::int32_t size, float rate)
{
    if (!(rate > 0.0f))
        return 0.1;
    const float limit = float(2 * size) / rate;
    return limit < 0.1f ? 0.1 : double(limit);
}

// Replaces all four tables, so shown and queued values are lost and no other thread may be using
// them during the call. A negative count makes empty tables.
void ZvShellVSTEffectBase::sizeParameterBuffers(int count)
{
    parameterCount = std::max(0, count);
    shownValues.reset(new std::atomic<float>[std::size_t(parameterCount)]);
    pendingValues.reset(new std::atomic<float>[std::size_t(parameterCount)]);
    pendingFlags.reset(new std::atomic<bool>[std::size_t(parameterCount)]);
    hostNoticeFlags.reset(new std::atomic<bool>[std::size_t(parameterCount)]);
    for (int i = 0; i < parameterCount; ++i)
    {
        shownValues[std::size_t(i)].store(0.0f);
        pendingValues[std::size_t(i)].store(0.0f);
        pendingFlags[std::size_t(i)].store(false);
        hostNoticeFlags[std::size_t(i)].store(false);
    }
}

void ZvShellVSTEffectBase::postConstruct()
{
    // Done here and not in the constructor because selectPlugInForChannels is virtual: a call from
    // the base constructor would not reach the derived class.
    ZvModuleMessageThread::ScopedUiLock uiLock;
    const std::lock_guard<std::mutex> lock(stateLock);
    selectPlugInForChannels();
    setNumParameters(parameterCount);
    numParams = parameterCount;
    if (shellOffersPlugInEditor())
        setEditor(new ZvShellVSTEffectEditor(this));
}

void ZvShellVSTEffectBase::buildSpeakerArrangements()
{
    inputArrangement.reset(effect.numInputs == 2 ? 2 : 1);
    outputArrangement.reset(effect.numOutputs == 2 ? 2 : 1);
}

// Runs an opcode under both locks, with queued values applied around it, and keeps exceptions from
// crossing into the host: they are logged and answered with 0.
std::intptr_t ZvShellVSTEffectBase::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                               void* ptr, float opt)
{
    // Opcodes that hosts send from the audio thread touch nothing guarded.
    if (opcode == EffectOpcode::processEvents || opcode == EffectOpcode::startProcess
        || opcode == EffectOpcode::stopProcess)
        return ZvVst2Effect::dispatcher(opcode, index, value, ptr, opt);
    try
    {
        ZvModuleMessageThread::ScopedUiLock uiLock;
        std::intptr_t result = 0;
        {
            const std::lock_guard<std::mutex> lock(stateLock);
            const StateLockHolder holder(stateLockOwner);
            // Values queued by the audio thread go in first, so the opcode sees the current state,
            // a saved chunk for instance. The second call picks up what was queued while the
            // opcode ran.
            applyPendingValues();
            result = ZvVst2Effect::dispatcher(opcode, index, value, ptr, opt);
            applyPendingValues();
            deliverHostNotices();
        }
        // Outside the state lock's scope, because canReportNow turns reports down while this
        // thread is marked as its holder.
        flushHostReports();
        return result;
    }
    catch (const std::exception& e)
    {
        logMessage(1, "ZvShellVST: opcode %d: exception: %s\n", int(opcode), e.what());
    }
    catch (...)
    {
        logMessage(1, "ZvShellVST: opcode %d: exception\n", int(opcode));
    }
    return 0;
}

// --- Reset sequence and watchdog ------------------------------------------------------------------------

void ZvShellVSTEffectBase::resetSequenceNow()
{
    if (plugIn == nullptr)
        return;
    // Both halves of the reset run on the calling thread, which is sound while no block is in
    // progress.
    whileNotProcessing([&] {
        ZvShellResetGate::runMessagePart(*plugIn, double(sampleRate));
        ZvShellResetGate::runDspPart(*plugIn);
    });
}

void ZvShellVSTEffectBase::resetSequenceBeforeNextBlock()
{
    // Hands the reset to the gate, which processBlock consults at the start of each block it can
    // render.
    if (plugIn != nullptr)
        resetGate.reset(*plugIn, double(sampleRate));
}

void ZvShellVSTEffectBase::updateProcessingSetup()
{
    const double rate = double(sampleRate);
    processingHost.setSampleRate(rate);
    if (plugIn != nullptr)
    {
        // The rate goes in before the flush, so the parameters are flushed against the new rate.
        plugIn->setSampleRate(rate);
        plugIn->flushAllParameters();
    }
}

void ZvShellVSTEffectBase::setTickSource(TickSource source) { tickSource.store(source); }

void ZvShellVSTEffectBase::serviceMessageTick() { timerCallback(); }

// The message side's regular turn: it sends reports, catches up on queued values and notices, and
// lets the gate do the resets that fall to this thread. An idle tick returns before the state
// lock, so it does not compete with the audio thread for it.
void ZvShellVSTEffectBase::timerCallback()
{
    flushHostReports();
    // The loop dispatches under the module's UI lock.
    if (!anyPending.load() && !anyHostNotice.load() && !resetGate.isProcessingRunning()
        && !resetGate.isMessageResetOwed())
        return;
    const std::lock_guard<std::mutex> lock(stateLock);
    const StateLockHolder holder(stateLockOwner);
    applyPendingValues();
    deliverHostNotices();
    if (plugIn == nullptr)
        return;
    resetGate.setOffline(offline.load());
    const double limit = watchdogLimitSeconds(blockSize, sampleRate);
    // The limit is turned into the toolkit's ticks, so a replacement tick source has to count in
    // the same unit. At a million ticks per second, 0.1 s is 100000.
    const auto limitTicks = std::int64_t(limit * double(juce::Time::getHighResolutionTicksPerSecond()));
    // True means that the gate has carried out a reset, so there is no processed audio left to
    // clear.
    if (resetGate.serviceMessageThread(*plugIn, double(sampleRate), nowTicks(), limitTicks))
        processingPending.store(false);
}

// The plug-in is chosen first because each later step acts on it. Its latency is read after the
// reset, and the sample rate and parameters are passed on last.
void ZvShellVSTEffectBase::prepareForProcessing()
{
    selectPlugInForChannels();
    resetPlugIn();
    if (plugIn != nullptr)
        setInitialDelay(plugIn->getLatencySamples());
    syncCoefficientQueue();
    updateProcessingSetup();
}

void ZvShellVSTEffectBase::open()
{
    prepareForProcessing();
    // Joined last, so the first tick finds the plug-in prepared.
    Zv::ZvModuleTicker::join(*this);
}

void ZvShellVSTEffectBase::close() { Zv::ZvModuleTicker::leave(*this); }

void ZvShellVSTEffectBase::resume()
{
    // The channel counts agreed in setSpeakerArrangement take effect here, and
    // prepareForProcessing then picks the mono or stereo type from them.
    inputChannels = inputArrangement.channels();
    outputChannels = outputArrangement.channels();
    prepareForProcessing();
}

// --- Audio ------------------------------------------------------------------------------------------------

void ZvShellVSTEffectBase::processReplacing(float** inputs, float** outputs, std::int32_t frames)
{
    ZvFloatingPointGuard floatingPoint;
    // Stored on each block, since a host may move processing to another thread; setParameter and
    // canReportNow compare the calling thread with it.
    audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const TimeInfo* time = getTimeInfo(TimeFlags::ppqPosValid | TimeFlags::tempoValid);
    // Stands whenever the host gives no time, no valid tempo flag, or a tempo that is not finite
    // and positive.
    double newTempo = 120.0;
    if (time != nullptr && (time->flags & TimeFlags::tempoValid) != 0 && std::isfinite(time->tempo)
        && time->tempo > 0.0)
        newTempo = time->tempo;
    tempo.store(newTempo, std::memory_order_relaxed);
    blockPosition = {time != nullptr && std::isfinite(time->samplePos), time != nullptr ? time->samplePos : 0.0,
                     frames, time != nullptr && (time->flags & TimeFlags::playing) != 0};
    offline.store(getCurrentProcessLevel() == ProcessLevel::offline, std::memory_order_relaxed);

    // If the lock cannot be had in time the flags stay set, and this block runs with the old
    // values.
    if (anyPending.load() && tryLockBriefly(stateLock))
    {
        {
            // The inner scope ends the holder mark before the unlock below, as StateLockHolder
            // requires.
            const StateLockHolder holder(stateLockOwner);
            applyPendingValues();
        }
        stateLock.unlock();
    }
    // Stored before rendering, because processBlock passes this time on to the reset gate.
    lastBlockTicks.store(nowTicks(), std::memory_order_relaxed);
    processingPending.store(true);
    processBlock(frames, inputChannels, inputs, outputChannels, outputs);
}

// The two channel counts passed in are ignored: blockChannels, set together with the plug-in,
// decides how many channels are rendered. Each output the plug-in does not fill is zeroed.
void ZvShellVSTEffectBase::processBlock(std::int32_t frames, std::int32_t, float** inputs, std::int32_t,
                                        float** outputs)
{
    if (frames <= 0 || outputs == nullptr)
        return;
    auto clearFrom = [&](int first) {
        for (int c = std::max(0, first); c < effect.numOutputs; ++c)
            if (outputs[c] != nullptr)
                std::memset(outputs[c], 0, sizeof(float) * std::size_t(frames));
    };
    // Raised before exclusive is read. A thread that first sets exclusive and then checks
    // inProcess thus either sees this block or is seen by it.
    inProcess.store(true);
    const int channels = blockChannels.load();
    bool usable = !exclusive.load() && plugIn != nullptr && channels > 0 && inputs != nullptr;
    for (int c = 0; usable && c < channels; ++c)
        usable = inputs[c] != nullptr && outputs[c] != nullptr;
    if (!usable)
    {
        // Lowered before the clearing, which touches the host's buffers alone and need not hold up
        // a waiting thread.
        inProcess.store(false);
        clearFrom(0);
        return;
    }
    resetGate.beginBlock(*plugIn, lastBlockTicks.load(std::memory_order_relaxed), blockPosition);
    float* inputArray[3] = {inputs[0], channels == 2 ? inputs[1] : nullptr, nullptr};
    float* outputArray[2] = {outputs[0], channels == 2 ? outputs[1] : nullptr};
    const VekBufferDescriptor in{frames, channels, 0, inputArray};
    const VekBufferDescriptor out{frames, channels, 0, outputArray};
    plugIn->processReplacing(in, out);
    processingPending.store(true);
    inProcess.store(false);
    // With a mono plug-in in a two-output effect, this silences the second output.
    clearFrom(channels);
}

// --- Parameters -------------------------------------------------------------------------------------------

float ZvShellVSTEffectBase::normalizedToPlain(std::int32_t index, float normalized)
{
    return plugIn == nullptr ? 0.0f : float(plugIn->normalizedToValue(index, double(normalized)));
}

float ZvShellVSTEffectBase::plainToNormalized(std::int32_t index, float plain)
{
    return plugIn == nullptr ? 0.0f : float(plugIn->valueToNormalized(index, double(plain)));
}

void ZvShellVSTEffectBase::refreshShownValues()
{
    if (plugIn == nullptr || !shownValues)
        return;
    // A parameter with a queued value is passed over: the table already shows what the host asked
    // for, and the plug-in still holds the older value.
    for (int i = 0; i < parameterCount; ++i)
        if (!pendingFlags[std::size_t(i)].load())
            shownValues[std::size_t(i)].store(plainToNormalized(i, float(plugIn->getParameterValue(i))));
}

// The caller holds the state lock. The common flag is cleared before the scan, and applyOrQueue
// sets it last, so a value that arrives during the scan raises it again and is found on the next
// pass.
void ZvShellVSTEffectBase::applyPendingValues()
{
    if (!anyPending.exchange(false) || plugIn == nullptr)
        return;
    // One slot per parameter keeps the newest value alone: 0.2 and then 0.7 queued between two
    // passes set the parameter once, to 0.7.
    for (int i = 0; i < parameterCount; ++i)
        if (pendingFlags[std::size_t(i)].exchange(false))
            setParameterLocked(i, pendingValues[std::size_t(i)].load());
}

// For callers that hold the state lock already; setParameter would try to take it a second time.
void ZvShellVSTEffectBase::setParameterLocked(std::int32_t index, float value)
{
    if (!validIndex(index))
        return;
    {
        const ZvShellHostNotices::HostSetScope fromHost(notices.get(), index);
        plugIn->setParameterValue(index, double(normalizedToPlain(index, value)));
    }
    // Read back from the plug-in, so the host is shown the value that was taken, which can differ
    // from the one sent.
    shownValues[std::size_t(index)].store(plainToNormalized(index, float(plugIn->getParameterValue(index))));
}

void ZvShellVSTEffectBase::deliverHostNotices()
{
    if (!anyHostNotice.exchange(false))
        return;
    // A value queued before its notice is in before the editor asks for it.
    applyPendingValues();
    auto* shownEditor = dynamic_cast<ZvShellVSTEffectEditor*>(getEditor());
    // The exchange stands first in the condition, so a notice is used up even when no editor is
    // there to hear it.
    for (int i = 0; i < parameterCount; ++i)
        if (hostNoticeFlags[std::size_t(i)].exchange(false) && shownEditor != nullptr)
            shownEditor->parameterChangedByHost(i);
}

// Queues first and then tries to apply. False means that the value is still queued, not lost. The
// order of the stores matters: value, its flag, then the common flag. The caller has checked the
// index.
bool ZvShellVSTEffectBase::applyOrQueue(std::int32_t index, float value)
{
    pendingValues[std::size_t(index)].store(value);
    pendingFlags[std::size_t(index)].store(true);
    anyPending.store(true);
    if (!tryLockBriefly(stateLock))
        return false;
    {
        const StateLockHolder holder(stateLockOwner);
        applyPendingValues();
    }
    stateLock.unlock();
    return true;
}

void ZvShellVSTEffectBase::setParameter(std::int32_t index, float value)
{
    if (index < 0 || index >= parameterCount || !std::isfinite(value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    // Shown at once, so getParameter returns the new value even while it is still queued.
    shownValues[std::size_t(index)].store(value);
    // A call on the audio thread, or on another thread while a block runs, must not wait for the
    // UI lock, so the value takes the queue.
    if (audioThread.load() == std::this_thread::get_id() || inProcess.load())
    {
        applyOrQueue(index, value);
        // The editor hears of it on the message side, after the value is in.
        hostNoticeFlags[std::size_t(index)].store(true);
        anyHostNotice.store(true);
        return;
    }
    ZvModuleMessageThread::ScopedUiLock uiLock;
    {
        const std::lock_guard<std::mutex> lock(stateLock);
        const StateLockHolder holder(stateLockOwner);
        // Older queued values go in first; otherwise one for this same index could later overwrite
        // the newer value.
        applyPendingValues();
        setParameterLocked(index, value);
        if (auto* shownEditor = dynamic_cast<ZvShellVSTEffectEditor*>(getEditor()))
            shownEditor->parameterChangedByHost(index);
    }
    flushHostReports();
}

float ZvShellVSTEffectBase::getParameter(std::int32_t index)
{
    if (index < 0 || index >= parameterCount || !shownValues)
        return 0.0f;
    // Read from the atomic table and not from the plug-in, so any thread may ask without a lock.
    return shownValues[std::size_t(index)].load();
}

void ZvShellVSTEffectBase::followPlugIn()
{
    // The old notices are ended before new ones are made; a plain assignment would have both alive
    // for a moment. Without a plug-in there are none.
    notices.reset();
    if (plugIn != nullptr)
        notices = std::make_unique<ZvShellHostNotices>(plugIn, static_cast<ZvShellHostNotices::Sink&>(*this));
}

bool ZvShellVSTEffectBase::showValue(int index)
{
    if (!shownValues || index < 0 || index >= parameterCount || plugIn == nullptr)
        return false;
    const float value = plainToNormalized(index, float(plugIn->getParameterValue(index)));
    // Stores and compares in one step; true tells the caller that the shown value really moved.
    return shownValues[std::size_t(index)].exchange(value) != value;
}

// False on the audio thread and for the state lock's holder. The host may answer a report by
// calling setParameter, which would then wait for a lock its own thread holds.
bool ZvShellVSTEffectBase::canReportNow()
{
    const std::thread::id self = std::this_thread::get_id();
    return audioThread.load() != self && stateLockOwner.load() != self;
}

void ZvShellVSTEffectBase::reportSingleValue(int index)
{
    if (index >= 0 && index < parameterCount && shownValues)
        callHost(HostOpcode::automate, index, 0, nullptr, shownValues[std::size_t(index)].load());
}

void ZvShellVSTEffectBase::reportAllValues(std::span<const int> moved)
{
    // Each moved value is sent on its own, followed by a single display refresh for the whole
    // group.
    for (const int index : moved)
        reportSingleValue(index);
    callHost(HostOpcode::updateDisplay);
}

void ZvShellVSTEffectBase::flushHostReports()
{
    if (notices)
        notices->flush();
}

int ZvShellVSTEffectBase::parameterIndexOfId(std::uint32_t id) const
{
    return plugIn == nullptr ? -1 : plugIn->getParameterIndex(id);
}

bool ZvShellVSTEffectBase::beginParameterEdit(std::uint32_t id)
{
    // The id passes through storedIdToParameterId before the plug-in is asked for its index, as
    // the ids in a chunk do.
    return beginEdit(parameterIndexOfId(storedIdToParameterId(id)));
}

bool ZvShellVSTEffectBase::endParameterEdit(std::uint32_t id)
{
    return endEdit(parameterIndexOfId(storedIdToParameterId(id)));
}

// --- Texts ------------------------------------------------------------------------------------------------

void ZvShellVSTEffectBase::getProgramName(char* text)
{
    char name[kMaxProgramName];
    std::snprintf(name, sizeof name, "Program %d", int(currentProgram));
    copyText(text, name, kMaxProgramName - 1);
}

void ZvShellVSTEffectBase::getParameterLabel(std::int32_t index, char* text)
{
    *text = 0;
    if (plugIn == nullptr)
    {
        copyText(text, "<no-plugin>", 8);
        return;
    }
    if (!validIndex(index))
        return;
    char unit[256] = {};
    plugIn->getParameterUnit(index, unit, int(sizeof unit));
    copyText(text, unit, kMaxParameterText - 1);
}

void ZvShellVSTEffectBase::getParameterDisplay(std::int32_t index, char* text)
{
    *text = 0;
    if (plugIn == nullptr)
        formatParameterText(index, 0.0f, text);
    else if (validIndex(index))
        formatParameterText(index, getParameter(index), text);
}

void ZvShellVSTEffectBase::getParameterName(std::int32_t index, char* text)
{
    *text = 0;
    if (plugIn == nullptr)
    {
        copyText(text, shortenParameterName("<no-plugin>", 7).c_str(), 8);
        return;
    }
    if (!validIndex(index))
        return;
    // Shortened to 7 characters first, so the limit of 8 does not cut the name again.
    copyText(text, shortenParameterName(plugIn->getParameterNamePtr(index), 7).c_str(), 8);
}

// Turns a normalized value into text without touching the parameter, so it also serves values the
// host merely asks about. Parameters with value names show a name, the others a number with two
// decimals.
void ZvShellVSTEffectBase::formatParameterText(std::int32_t index, float normalized, char* text)
{
    *text = 0;
    if (plugIn == nullptr)
    {
        copyText(text, "<no-plugin>", 8);
        return;
    }
    if (!validIndex(index) || std::isnan(normalized))
        return;
    // A host may pass any float: the value is in range before anything converts it.
    const float plain = normalizedToPlain(index, std::clamp(normalized, 0.0f, 1.0f));
    const char* const* names = plugIn->getValueNames(index);
    if (names == nullptr)
    {
        char number[64];
        formatFixedValue(double(plain), 2, number, int(sizeof number));
        copyText(text, number, 6);
        return;
    }
    const float minimum = float(plugIn->getMinimum(index));
    const float maximum = float(plugIn->getMaximum(index));
    const int v = int(plain);
    const char* shown = "<out-of-range>";
    if (float(v) >= minimum && float(v) <= maximum)
    {
        // Names are counted from the minimum: with a range of 1 to 4, the value 2 is at position
        // 1. The walk stops at the list's closing null, so with three names the value 4, at
        // position 3, finds count 3 and stays "<out-of-range>".
        const int position = v - int(minimum);
        int count = 0;
        while (names[count] != nullptr && count <= position)
            ++count;
        if (position >= 0 && position < count)
            shown = names[position];
    }
    copyText(text, shown, 8);
}

// The reverse of formatParameterText; it leaves the parameter itself alone. On a refused text
// `normalized` is not written.
bool ZvShellVSTEffectBase::parseParameterText(std::int32_t index, const char* text, float& normalized)
{
    if (text == nullptr || !validIndex(index))
        return false;
    const double minimum = plugIn->getMinimum(index);
    const double maximum = plugIn->getMaximum(index);
    double plain = 0.0;
    if (const char* const* names = plugIn->getValueNames(index))
    {
        const float fmin = float(minimum), fmax = float(maximum);
        bool found = false;
        // Eight characters are compared because that is as much as formatParameterText shows, so a
        // shortened name is still recognised. Of two names with the same first eight, the earlier
        // one wins.
        for (int i = 0; i <= int(fmax - fmin) && names[i] != nullptr; ++i)
            if (std::strncmp(text, names[i], 8) == 0)
            {
                // With a minimum of 1, the second name (i = 1) gives the plain value 2.
                plain = double(fmin) + i;
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    else
    {
        char* end = nullptr;
        plain = std::strtod(text, &end);
        // A text with no leading number is refused, while anything after the number is ignored:
        // "3.5 dB" reads as 3.5.
        if (end == text || !std::isfinite(plain))
            return false;
        // The bounds are sorted first, since std::clamp needs the lower one before the higher.
        plain = std::clamp(plain, std::min(minimum, maximum), std::max(minimum, maximum));
    }
    normalized = plainToNormalized(index, float(plain));
    return std::isfinite(normalized);
}

bool ZvShellVSTEffectBase::string2parameter(std::int32_t index, char* text)
{
    float value = 0.0f;
    if (!parseParameterText(index, text, value))
        return false;
    // Expects the state lock to be held by the caller, as setBypass does.
    setParameterLocked(index, std::clamp(value, 0.0f, 1.0f));
    return true;
}

bool ZvShellVSTEffectBase::canParameterBeAutomated(std::int32_t index)
{
    return validIndex(index) && plugIn->isAutomatable(index);
}

bool ZvShellVSTEffectBase::getParameterProperties(std::int32_t index, ParameterProperties* properties)
{
    if (!validIndex(index))
        return false;
    properties->flags = ParameterFlags::canRamp;
    copyText(properties->label, plugIn->getParameterNamePtr(index), 63);
    return true;
}

bool ZvShellVSTEffectBase::setBypass(bool on)
{
    if (plugIn == nullptr)
        return false;
    const int index = plugIn->getBypassIndex();
    // Also the way out for a plug-in without a bypass parameter, whose index is not a valid one.
    if (!validIndex(index))
        return false;
    setParameterLocked(index, on ? 1.0f : 0.0f);
    return true;
}

std::int32_t ZvShellVSTEffectBase::getGetTailSize()
{
    if (tailValue < 0.0f)
        return -1;
    // A tailValue of 0.5 at 48000 Hz gives 24000. A negative one was answered with -1 above, and a
    // product too large for 32 bits gives 0.
    const double samples = double(tailValue) * double(sampleRate);
    return samples < 2147483647.0 ? std::int32_t(samples) : 0;
}

bool ZvShellVSTEffectBase::getEffectName(char* text)
{
    copyText(text, effectName.c_str(), kMaxEffectName - 1);
    return true;
}

bool ZvShellVSTEffectBase::getProductString(char* text)
{
    copyText(text, effectName.c_str(), kMaxVendorText - 1);
    return true;
}

bool ZvShellVSTEffectBase::getVendorString(char* text)
{
    copyText(text, vendorName.c_str(), kMaxVendorText - 1);
    return true;
}

std::int32_t ZvShellVSTEffectBase::getPlugCategory()
{
    return (effect.flags & EffectFlags::isSynth) != 0 ? kPlugCategorySynth : kPlugCategoryEffect;
}

// Answers -1 for a feature that is refused, 1 for one that is offered and 0 for a question it does
// not know.
std::int32_t ZvShellVSTEffectBase::canDo(char* text)
{
    static constexpr const char* refused[] = {"sendVstEvents",   "sendVstMidiEvent",   "receiveVstEvents",
                                              "receiveVstMidiEvent", "receiveVstTimeInfo", "offline",
                                              "midiProgramNames", "openCloseAnyThread"};
    for (const char* r : refused)
        if (std::strcmp(text, r) == 0)
            return -1;
    if (std::strcmp(text, "bypass") == 0)
        return 1;
    if (std::strcmp(text, "hasCockosExtensions") == 0)
        return std::int32_t(0xBEEF0000u);
    return 0;
}

std::intptr_t ZvShellVSTEffectBase::vendorSpecific(std::int32_t lArg, std::intptr_t lArg2, void* ptr, float opt)
{
    // An index outside the parameters becomes -1, and each case below answers 0 for it.
    const bool inRange = lArg2 >= 0 && lArg2 < parameterCount;
    const std::int32_t index = inRange ? std::int32_t(lArg2) : -1;
    switch (lArg)
    {
    case EffectOpcode::getParamDisplay:
        if (ptr == nullptr || !inRange)
            return 0;
        // Formats the value passed in `opt`, not the parameter's current one.
        formatParameterText(index, opt, static_cast<char*>(ptr));
        return kBeef;
    case 8: // the integer-step question
        return plugIn != nullptr && inRange && plugIn->getTaper(index) == kVekTaperStepped ? kBeef : 0;
    case EffectOpcode::string2Parameter:
    {
        if (ptr == nullptr || !inRange)
            return 0;
        float value = 0.0f;
        // The buffer serves both ways: the host's text is read from it and then replaced by the
        // normalized value, such as "0.500000". The parameter does not change.
        if (!parseParameterText(index, static_cast<const char*>(ptr), value))
            return 0;
        char number[64];
        std::snprintf(number, sizeof number, "%f", double(value));
        copyText(static_cast<char*>(ptr), number, kMaxParameterText - 1);
        return kBeef;
    }
    default: return 0;
    }
}

// --- Arrangements -----------------------------------------------------------------------------------------

bool ZvShellVSTEffectBase::setSpeakerArrangement(SpeakerArrangement* input, SpeakerArrangement* output)
{
    if (input == nullptr || output == nullptr)
        return false;
    if (input->numChannels <= 0 || input->numChannels > effect.numInputs)
        return false;
    // The input side is accepted even if the output side is not. Asked for one input and two
    // outputs, the shell sets both to one channel and returns false, and getSpeakerArrangement
    // then shows what was settled on.
    inputArrangement.copyFrom(input);
    if (output->numChannels == inputArrangement.channels())
    {
        outputArrangement.copyFrom(output);
        return true;
    }
    outputArrangement.copyFrom(inputArrangement);
    return false;
}

bool ZvShellVSTEffectBase::getSpeakerArrangement(SpeakerArrangement** input, SpeakerArrangement** output)
{
    if (input != nullptr)
        *input = inputArrangement.get();
    if (output != nullptr)
        *output = outputArrangement.get();
    return true;
}

// --- Chunk ------------------------------------------------------------------------------------------------

std::int32_t ZvShellVSTEffectBase::getChunkSize()
{
    // Has to agree with getChunk: the same number of records, and the same preset as trailer,
    // whose length counts as 0 when it cannot be written.
    std::size_t length = 0;
    if (plugIn != nullptr)
    {
        ::MemoryStream bytes(128);
        if (plugIn->getCurrentPreset(1).writeToStream(bytes))
            length = bytes.length();
    }
    return std::int32_t(ZvVst2Chunk::sizeFor(std::size_t(parameterCount), length));
}

// Builds the saved state in chunkBuffer, which the shell keeps: the host's pointer holds until the
// next getChunk or the shell's end. On failure the pointer is null and the size 0.
std::int32_t ZvShellVSTEffectBase::getChunk(void** data, bool)
{
    *data = nullptr;
    ::MemoryStream bytes(128);
    bool haveTrailer = false;
    if (plugIn != nullptr)
        haveTrailer = plugIn->getCurrentPreset(1).writeToStream(bytes);
    // One record per parameter, with its normalized value. They stand beside the full preset in
    // the trailer, and setChunk falls back on them when the trailer is empty.
    std::vector<ZvVst2Chunk::Record> records(static_cast<std::size_t>(parameterCount));
    for (int i = 0; i < parameterCount; ++i)
        if (plugIn != nullptr)
        {
            records[std::size_t(i)].id = plugIn->getParameterId(i);
            records[std::size_t(i)].value = double(plainToNormalized(i, float(plugIn->getParameterValue(i))));
        }
    ZvVst2Chunk::Header header;
    header.manufacturerCode = manufacturerCode;
    header.typeCode = typeCode;
    header.trailerFlag = std::uint32_t(hasChunkTrailer());
    if (!ZvVst2Chunk::write(chunkBuffer, header, records, haveTrailer ? bytes.getBuffer() : nullptr,
                            haveTrailer ? bytes.length() : 0))
        return 0;
    *data = chunkBuffer.data();
    return std::int32_t(chunkBuffer.size());
}

// Restores a state made by getChunk. It runs under the dispatcher's locks, checks the data before
// it changes the plug-in, and returns 1 when the chunk was accepted and 0 when it was refused.
std::int32_t ZvShellVSTEffectBase::setChunk(void* data, std::int32_t byteSize, bool)
{
    if (data == nullptr || byteSize <= 0)
        return 0;
    ZvVst2Chunk chunk;
    const auto status = ZvVst2Chunk::tryParse(data, std::size_t(byteSize), chunk);
    if (status != ZvVst2Chunk::Status::ok)
    {
        logMessage(1, "ZvShellVST::setChunk : refused (%s)\n", ZvVst2Chunk::describe(status));
        return 0;
    }
    if (plugIn == nullptr)
        return 1;
    // The host sets every value: it hears of the state as a refresh, not as values to record.
    const ZvShellHostNotices::HostStateScope fromHost(notices.get());
    if (!chunk.trailer.empty())
    {
        // A trailer that is there but cannot be read is a damaged chunk, not one to read by its records.
        ::MemoryStream recordBytes(chunk.trailer.data(), chunk.trailer.size());
        ZvGenericPreset record;
        if (!recordBytes.isOpen() || !record.readFromStream(recordBytes) || !plugIn->acceptsPresetData(record))
        {
            logMessage(1, "ZvShellVST::setChunk : the preset record was refused\n");
            return 0;
        }
        // Announced after the record has been read and accepted, so a refused one does not disturb
        // the plug-in.
        plugIn->willApplyPreset(record);
        if (!plugIn->applyHostState(record))
        {
            logMessage(1, "ZvShellVST::setChunk : the plug-in refused the preset record\n");
            return 0;
        }
    }
    else
    {
        // The whole list is checked before the first value is set, so one bad record cannot leave
        // the state half applied.
        for (const auto& r : chunk.records)
            if (!std::isfinite(r.value))
            {
                logMessage(1, "ZvShellVST::setChunk : a record holds a value that is not a number\n");
                return 0;
            }
        // The records hold normalized values; the plug-in takes plain ones.
        for (const auto& r : chunk.records)
        {
            const int index = plugIn->getParameterIndex(storedIdToParameterId(r.id));
            // An id this plug-in does not know is skipped, and the other records still load.
            if (!validIndex(index))
                continue;
            // The mapped value is limited before the conversion: 1.2 becomes 1.0 and so gives the
            // plain value at the top of the range.
            const double normalized = std::clamp(plugIn->mapPresetValue(r.value), 0.0, 1.0);
            plugIn->setParameterValue(index, plugIn->normalizedToValue(index, normalized));
        }
    }
    // The restored values are flushed at the current rate, and then the shown table is read again
    // so that getParameter agrees with them.
    updateProcessingSetup();
    refreshShownValues();
    return 1;
}
