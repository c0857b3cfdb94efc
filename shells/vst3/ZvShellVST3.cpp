/*
 * Presents the plug-in to a VST3 host as processor and edit controller in one object, with the
 * inner plug-in picked by the channel count of the main input. A real-time block runs without the
 * module's UI lock: it gives automation straight to the plug-in and posts a copy to a mailbox,
 * which timerCallback() and the value and state calls later drain into the stored values under
 * that lock. Versions kept in the mailbox decide whether a host value or a newer edit wins. A
 * switch of the plug-in has to rebuild the host's parameter list and the notices object, because
 * both describe one particular plug-in.
 */
#include "shells/vst3/ZvShellVST3.h"

#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/ZvFloatingPointGuard.h"
#include "core/log/ZvDebugLog.h"
#include "core/parameters/IZvParameterSet.h"
#include "core/parameters/ZvParameterText.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "core/shell/ZvHostValueText.h"
#include "core/shell/ZvShellPlugInSwitch.h"
#include "core/text/ZvTextUtilities.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/common/ZvVst2Chunk.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/common/ZvModuleTicker.h"
#include "shells/gui/ZvShellViewHeaderSlot.h"
#include "shells/vst3/ZvVST3Editor.h"
#include "shells/vst3/ZvVst3HostRunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Zv::ZvModuleMessageThread;

namespace
{
// Calls f(id, value) with each queue's last point, finite and clamped to 0..1.
template <typename F> void forEachLastPoint(IParameterChanges& changes, F&& f)
{
    // The last point stands for the whole block: a queue with 0.2, 0.5 and 0.9 yields one call
    // with 0.9, and the sample offsets are dropped. The callback gets the id as the host sent it,
    // so the callers still have to map it to an index.
    const int32 queues = changes.getParameterCount();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = changes.getParameterData(q);
        if (queue == nullptr || queue->getPointCount() <= 0)
            continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        // The finite test has to come before the clamp, since std::clamp hands a NaN through
        // unchanged and it would then reach the DSP.
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk || !std::isfinite(value))
            continue;
        f(queue->getParameterId(), std::clamp(value, 0.0, 1.0));
    }
}

constexpr std::uint32_t kBypassId = 0x6D627970; // 'mbyp'
// A host state larger than this is not ours.
constexpr int64 kMaxStateBytes = int64(1) << 20;

// Runs a host-facing operation; an exception is logged and answered with the format's failure code.
void logFailure(const char* operation, const char* what) noexcept
{
    // Logging can itself throw, and this function is noexcept and runs inside a catch block, so an
    // escaping exception would end the host process.
    try
    {
        logMessage(1, "ZvShellVST3::%s : exception: %s\n", operation, what);
    }
    catch (...)
    {
    }
}

// Keeps exceptions from crossing into the host, which cannot be expected to catch them. The caller
// picks the failure code, because it is not the same for each operation: setProcessing() answers
// kResultOk even then, the others here kResultFalse.
template <class Fn>
tresult hostCall(const char* operation, Fn&& fn, tresult failure) noexcept
{
    try
    {
        return fn();
    }
    catch (const std::exception& e)
    {
        logFailure(operation, e.what());
    }
    catch (...)
    {
        logFailure(operation, "unknown");
    }
    return failure;
}

// The same barrier for calls that return a value instead of a result code. R is deduced from the
// failure argument alone, so callers write uint32(0) or a typed null pointer to fix the return
// type.
template <class R, class Fn>
R hostValue(const char* operation, R failure, Fn&& fn) noexcept
{
    try
    {
        return fn();
    }
    catch (const std::exception& e)
    {
        logFailure(operation, e.what());
    }
    catch (...)
    {
        logFailure(operation, "unknown");
    }
    return failure;
}

// One host parameter over a plug-in parameter; its info is filled once at creation.
class ZvVstParameter final : public Parameter
{
public:
    // Reads what it needs from the plug-in here and keeps no pointer to it, so the object stays
    // usable while the plug-in is being exchanged. The index must be valid for this plug-in.
    ZvVstParameter(IVekPlugIn* plugIn, int index, bool indexIds, std::uint32_t id)
    {
        ParameterInfo& info = getInfo();
        info.id = indexIds ? ParamID(index) : ParamID(id);
        Zv::Vst3::utf8ToUtf16(plugIn->getParameterNamePtr(index), info.title, 128);
        // Four characters and the terminator: the plug-in is asked for a name that fits this size,
        // which becomes the short title for narrow displays.
        char shortName[5] = {};
        plugIn->getParameterName(index, shortName, sizeof shortName);
        Zv::Vst3::utf8ToUtf16(shortName, info.shortTitle, 128);
        info.flags = 0;
        // Compares the plug-in's own id and not info.id, so the bypass is recognised even when the
        // host sees plain indices as ids.
        if (id == kBypassId)
            info.flags |= ParameterInfo::kIsBypass;
        if (plugIn->getValueNames(index) != nullptr)
            info.flags |= ParameterInfo::kIsList;
        if (plugIn->getParameterFlag(index) != 0)
            info.flags |= ParameterInfo::kIsHidden;
        if (plugIn->isAutomatable(index))
            info.flags |= ParameterInfo::kCanAutomate;
        // VST3 counts steps, not positions: a stepped parameter from 0 to 3 has four positions and
        // a step count of 3. Zero tells the host that the parameter is continuous.
        info.stepCount = plugIn->getTaper(index) == kVekTaperStepped
                           ? int32(plugIn->getMaximum(index) - plugIn->getMinimum(index))
                           : 0;
        info.defaultNormalizedValue = plugIn->valueToNormalized(index, plugIn->getDefault(index));
        info.unitId = 0;
        // Starts the host-side value at the default. The plug-in's present value may differ until
        // showValue() or a set from the host brings the two together.
        setNormalized(info.defaultNormalizedValue);
    }

    void setUnitID(UnitID id) override { getInfo().unitId = id; }
    void setPrecision(int32 digits) override { Parameter::setPrecision(digits); }
};

// Assembles the number byte by byte, so the result does not depend on the machine's byte order: 10
// 02 00 00 in hexadecimal gives 16 + 512 = 528. Each byte is widened before its shift, because a
// byte of 128 or more shifted by 24 would overflow a signed int. The caller guarantees four
// readable bytes.
std::uint32_t readLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Reads what is left of a host stream, bounded by kMaxStateBytes; false when it cannot be read or is larger.
bool readRemaining(IBStream* stream, std::vector<std::uint8_t>& out)
{
    // Starts at the stream's current position, not at its beginning, since a host may have put
    // data of its own in front. With the position at 16 and the end at 116, 100 bytes are read.
    // Nothing left to read gives an empty vector and true; judging the content is up to
    // readState().
    out.clear();
    int64 start = 0, end = 0;
    if (stream->tell(&start) == kResultOk && stream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk)
    {
        // Measuring moved the position to the end, so it has to go back before the read.
        stream->seek(start, IBStream::kIBSeekSet, nullptr);
        if (end < start || end - start > kMaxStateBytes)
            return false;
        out.resize(std::size_t(end - start));
        int32 got = 0;
        // A short read counts as failure here, because the size is already known and the rest of
        // the vector would hold zeros that look like state.
        if (!out.empty() && (stream->read(out.data(), int32(out.size()), &got) != kResultOk || got != int32(out.size())))
            return false;
        return true;
    }
    // A stream that cannot seek: read in pieces.
    std::uint8_t piece[4096];
    for (;;)
    {
        // Without a known size, a failed or empty read is taken as the end of the stream. A state
        // cut short this way is caught later, when readState() compares the length in the header
        // with the bytes present.
        int32 got = 0;
        if (stream->read(piece, int32(sizeof piece), &got) != kResultOk || got <= 0)
            return true;
        // Tested before the insert, so the vector does not grow past the limit however long the
        // stream goes on.
        if (int64(out.size()) + got > kMaxStateBytes)
            return false;
        out.insert(out.end(), piece, piece + got);
    }
}

// Clears every output channel the host passed (null buffers skipped).
void clearOutputs(ProcessData& data)
{
    // With 64-bit samples the buffer pointers refer to doubles, so writing through the 32-bit view
    // would be wrong; such a block is left untouched.
    if (data.outputs == nullptr || data.numSamples <= 0 || data.symbolicSampleSize != kSample32)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        AudioBusBuffers& bus = data.outputs[b];
        if (bus.channelBuffers32 == nullptr)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c)
            if (bus.channelBuffers32[c] != nullptr)
                std::memset(bus.channelBuffers32[c], 0, sizeof(float) * std::size_t(data.numSamples));
    }
}

// True when the first count channels have buffers. A bus with more channels than needed passes,
// and the extra ones are not looked at.
bool hasChannels(const AudioBusBuffers& bus, int32 count)
{
    if (bus.numChannels < count || bus.channelBuffers32 == nullptr)
        return false;
    for (int32 c = 0; c < count; ++c)
        if (bus.channelBuffers32[c] == nullptr)
            return false;
    return true;
}
}

namespace
{
// Numbers start at 1 and are shared by the whole module; the atomic increment keeps them distinct
// when instances are created on different threads.
std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
}

ZvShellVST3::ZvShellVST3() : processingHost(nullptr), serial(nextSerial())
{
    // The message thread is acquired before the UI lock is taken and released after it in the
    // destructor, so the lock is used only while this instance holds the thread.
    ZvModuleMessageThread::acquire();
    usesMessageThread = true;
    ZvModuleMessageThread::ScopedUiLock lock;
    typeGroup = createGroltPlugInTypeGroup(&environment);
    VekHostCallbacks& callbacks = environment.getHostCallbacks();
    callbacks.enabled = 1;
    // Runs whenever the plug-in asks for the tempo, possibly on another thread than process(),
    // which writes it; hence the atomic. Relaxed order is enough because no other data depends on
    // the value.
    callbacks.tempo = [this] { return tempo.load(std::memory_order_relaxed); };
    processContextRequirements = IProcessContextRequirements::kNeedTempo;
}

ZvShellVST3::~ZvShellVST3()
{
    {
        // The order matters: the ticker is left under the lock that timerCallback() takes, the
        // notices go before the plug-in they were built on, and the plug-in goes before the group
        // that supplied its type. The run loop follows once the lock is given back, and the
        // message thread is released last.
        ZvModuleMessageThread::ScopedUiLock lock;
        Zv::ZvModuleTicker::leave(*this);
        notices.reset();
        if (plugIn != nullptr)
            plugIn->destroy();
        plugIn = nullptr;
        delete typeGroup;
        typeGroup = nullptr;
    }
    if (hostRunLoop != nullptr)
    {
        hostRunLoop->detach();
        hostRunLoop->release();
    }
    if (usesMessageThread)
        ZvModuleMessageThread::release();
}

FUnknown* ZvShellVST3::createInstance(void*)
{
    try
    {
        // FUnknown is reachable through several base classes, so a direct conversion would be
        // ambiguous; the cast chooses one path. The caller takes over the reference the new object
        // starts with.
        return static_cast<IAudioProcessor*>(new ZvShellVST3());
    }
    catch (...)
    {
        logMessage(1, "ZvShellVST3: cannot create the plug-in\n");
        return nullptr;
    }
}

tresult PLUGIN_API ZvShellVST3::initialize(FUnknown* context)
{
    const tresult base = SingleComponentEffect::initialize(context);
    if (base != kResultOk)
        return base;
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            // The buses must exist before the plug-in is chosen, because the choice reads the
            // channel count of input 0. Two channels select type index 1; if the group has no such
            // type, initialization fails.
            addAudioInput("Stereo In", SpeakerArr::kStereo);
            addAudioOutput("Stereo Out", SpeakerArr::kStereo);
            selectPlugInForChannels();
            if (plugIn == nullptr)
                return tresult(kResultFalse);
            hasSidechain = plugIn->getType()->hasSidechainInput();
            // Added second, so it becomes input bus 1, which process() relies on. It is an
            // auxiliary bus with no flags set, so it is not active by default and the host has to
            // switch it on.
            if (hasSidechain)
                addAudioInput("Sidechain In", SpeakerArr::kMono, kAux, 0);
            Linux::IRunLoop* runLoop = nullptr;
            if (context != nullptr
                && context->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) == kResultOk
                && runLoop != nullptr)
            {
                hostRunLoop = ZvVst3HostRunLoop::attach(runLoop, ZvVst3HostRunLoop::kIdleTickMs);
                // Balances the reference that queryInterface() added. A host without this
                // interface gets no attachment here.
                runLoop->release();
            }
            // Joined last, so that ticks find the buses, parameters and plug-in in place.
            Zv::ZvModuleTicker::join(*this);
            return tresult(kResultOk);
        },
        kResultFalse);
}

tresult PLUGIN_API ZvShellVST3::terminate()
{
    {
        ZvModuleMessageThread::ScopedUiLock lock;
        Zv::ZvModuleTicker::leave(*this);
    }
    // Clearing the pointer keeps the destructor from detaching and releasing a second time. The
    // plug-in itself lives on until the destructor, so a late host call still finds it.
    if (hostRunLoop != nullptr)
    {
        hostRunLoop->detach();
        hostRunLoop->release();
        hostRunLoop = nullptr;
    }
    return SingleComponentEffect::terminate();
}

int ZvShellVST3::getMainInputChannelCount() const
{
    // Without a bus, two channels are assumed, the same as the layout initialize() sets up.
    const AudioBus* bus = getAudioInput(0);
    return bus == nullptr ? 2 : bus->getChannelCount();
}

// Turns a host id into a plug-in index, or -1. A real parameter id wins; otherwise the number is
// read as an index, which serves hosts and internal callers that pass indices. With 12 parameters,
// an unknown id 3 gives index 3 and an unknown id 12 gives -1.
int ZvShellVST3::mapParameterId(std::uint32_t id) const
{
    if (plugIn == nullptr)
        return -1;
    const int index = plugIn->getParameterIndex(id);
    if (index != -1)
        return index;
    return id < std::uint32_t(plugIn->getNumParameters()) ? int(id) : -1;
}

double ZvShellVST3::watchdogLimitSeconds(std::int32_t maxBlockSize, double sampleRate)
{
    if (!(sampleRate > 0.0))
        return 0.1;
    const float limit = float(double(float(2 * maxBlockSize)) / sampleRate);
    return limit < 0.1f ? 0.1 : double(limit);
}

// Exchanges the plug-in when the main input's channel count has changed: mono is type 0, stereo
// type 1. An unchanged count, a missing type or a failed preparation returns with the present
// plug-in still in place. The caller holds the UI lock.
void ZvShellVST3::selectPlugInForChannels()
{
    const int index = getMainInputChannelCount() - 1;
    if (index == typeIndex || typeGroup == nullptr)
        return;
    IVekPlugInType* type = typeGroup->getType(index);
    if (type == nullptr)
        return;
    ZvShellPlugInSwitch change;
    // Whatever can fail belongs in this step, before anything old is given up; from here on the
    // switch runs through to the end.
    if (!change.prepare(*type, plugIn, &environment, &processingHost))
        return;
    typeIndex = index;
    // The notices and the host parameters describe the old plug-in, so they go before commit()
    // puts the new one in its place.
    notices.reset();
    parameters.removeAll();
    change.commit(plugIn, &processingHost);
    // The held marks count values in the old plug-in. They are dropped without clearing calls,
    // which would now reach the new one.
    forgetRealTimeValues();
    rebuildHostParameters();
    followPlugIn();
    plugIn->createDspState();
    resetSequence();
}

// Parameters are added in plug-in order, so position i in the container is plug-in index i.
// showValue(), setFromNormalized() and reportSingleValue() depend on that when they look one up by
// index.
void ZvShellVST3::rebuildHostParameters()
{
    parameters.removeAll();
    const bool indexIds = plugIn->usesIndexParameterIds();
    for (int i = 0; i < plugIn->getNumParameters(); ++i)
        parameters.addParameter(new ZvVstParameter(plugIn, i, indexIds, plugIn->getParameterId(i)));
}

void ZvShellVST3::resetSequence()
{
    if (plugIn != nullptr)
        resetGate.reset(*plugIn, processSetup.sampleRate);
}

// Shared by setActive() and setBusArrangements(), so a changed bus layout gets its matching
// plug-in in either call. The selection comes first because the activation and the sample rate
// have to reach the plug-in that will play. The caller holds the UI lock.
void ZvShellVST3::runSetActiveStep()
{
    selectPlugInForChannels();
    if (plugIn == nullptr)
        return;
    plugIn->activate();
    resetGate.processingStopped();
    resetSequence();
    processingHost.setSampleRate(processSetup.sampleRate);
    resetSequence();
}

tresult PLUGIN_API ZvShellVST3::setActive(TBool state)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            // Runs for deactivation too; the state argument only influences the early editor work
            // below.
            runSetActiveStep();
            // A host that plays the plug-in in real time may open its editor next: the toolkit's desktop is made
            // now, the editor painted ahead once it has played for a while (a scan that only activates never
            // pays for it, and the painting stays clear of a host quitting at once).
            editorAheadWanted = state && processMode != kOffline && shellOffersPlugInEditor();
            // The count starts again with each call, so the time played before an earlier stop
            // does not bring the editor painting forward.
            realTimeSamples.store(0, std::memory_order_relaxed);
            if (editorAheadWanted)
                ZvVST3Editor::prepareDesktop();
            return tresult(kResultOk);
        },
        kResultFalse);
}

tresult PLUGIN_API ZvShellVST3::setupProcessing(ProcessSetup& setup)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            // The base class stores the setup, and runSetActiveStep() later reads the sample rate
            // from it. This call does not itself pass the new rate to the plug-in.
            processMode = setup.processMode;
            resetGate.setOffline(processMode == kOffline);
            return SingleComponentEffect::setupProcessing(setup);
        },
        kResultFalse);
}

tresult PLUGIN_API ZvShellVST3::setProcessing(TBool state)
{
    if (state)
        return kResultOk;
    // The DSP part of the reset runs before the next block, whichever thread asks; from the audio thread the
    // message part waits for the message loop's next tick (or the setActive that usually follows).
    resetGate.processingStopped();
    // The id is that of the thread that last ran process(). On that thread the reset is only
    // requested, because waiting for the UI lock could stall the audio.
    if (audioThread.load() == std::this_thread::get_id())
    {
        resetGate.requestReset();
        return kResultOk;
    }
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            processingHost.setSampleRate(processSetup.sampleRate);
            resetSequence();
            return tresult(kResultOk);
        },
        kResultOk);
}

// Accepts mono to mono and stereo to stereo. Anything else is refused: stereo buses stay as they
// are, while mono buses go back to stereo so that the host can read a workable layout from them.
// Asking for one input and two outputs on a mono instance therefore changes it to stereo and still
// returns kResultFalse.
tresult ZvShellVST3::mainBusCheck(SpeakerArrangement a, SpeakerArrangement b)
{
    AudioBus* in = getAudioInput(0);
    AudioBus* out = getAudioOutput(0);
    if (in == nullptr || out == nullptr)
        return kResultFalse;
    const int32 na = SpeakerArr::getChannelCount(a);
    const int32 nb = SpeakerArr::getChannelCount(b);
    if (na == 1 && nb == 1)
    {
        if (in->getArrangement() == a)
            return kResultOk;
        in->setArrangement(a);
        in->setName("Mono In");
        out->setArrangement(b);
        out->setName("Mono Out");
        return kResultOk;
    }
    if (na == 2 && nb == 2)
    {
        in->setArrangement(a);
        in->setName("Stereo In");
        out->setArrangement(b);
        out->setName("Stereo Out");
        return kResultOk;
    }
    if (in->getChannelCount() == 2)
        return kResultFalse;
    in->setArrangement(SpeakerArr::kStereo);
    in->setName("Stereo In");
    out->setArrangement(SpeakerArr::kStereo);
    out->setName("Stereo Out");
    return kResultFalse;
}

tresult PLUGIN_API ZvShellVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            tresult result = kResultFalse;
            // The second input, where given, is the sidechain; the main pair is formed by the
            // first input and the single output.
            if (inputs != nullptr && outputs != nullptr && numOuts == 1 && (numIns == 1 || numIns == 2))
            {
                result = mainBusCheck(inputs[0], outputs[0]);
                if (result == kResultOk && numIns == 2 && SpeakerArr::getChannelCount(inputs[1]) > 3)
                    result = kResultFalse;
            }
            // Done whatever the answer was, since a refused request may also have changed the main
            // bus, and the plug-in's channel count must follow it.
            runSetActiveStep();
            if (processMode == kOffline)
                runSetActiveStep();
            return result;
        },
        kResultFalse);
}

tresult PLUGIN_API ZvShellVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API ZvShellVST3::getLatencySamples()
{
    return hostValue(__func__, uint32(0), [&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        // A negative latency is raised to 0 first; converted directly, -1 would become 4294967295
        // samples.
        return plugIn == nullptr ? uint32(0) : uint32(std::max(0, plugIn->getLatencySamples()));
    });
}

uint32 PLUGIN_API ZvShellVST3::getTailSamples()
{
    return hostValue(__func__, uint32(0), [&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        if (plugIn == nullptr)
            return uint32(0);
        // The plug-in's value is multiplied by its sample rate, so it acts as seconds: 2 at 48000
        // Hz is 96000 samples. Negative, NaN and infinite results, and those too large for 32
        // bits, fail the range test and become 0.
        const double tail = double(plugIn->getTailSamples()) * plugIn->getSampleRate();
        return tail > 0.0 && tail < 4294967295.0 ? uint32(tail) : uint32(0);
    });
}

uint32 PLUGIN_API ZvShellVST3::getProcessContextRequirements()
{
    return IProcessContextRequirements::kNeedTempo;
}

tresult PLUGIN_API ZvShellVST3::process(ProcessData& data)
{
    ZvFloatingPointGuard floatingPoint;
    // Remembered so that setProcessing() and canReportNow() can tell whether they were called from
    // this thread.
    audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // A block without a valid tempo keeps the last one, so the plug-in does not jump back to a
    // default between blocks.
    if (data.processContext != nullptr && (data.processContext->state & ProcessContext::kTempoValid) != 0)
        tempo.store(data.processContext->tempo, std::memory_order_relaxed);
    if (data.numInputs <= 0 || data.numOutputs <= 0 || data.numSamples <= 0 || data.inputs == nullptr
        || data.outputs == nullptr)
        return kResultOk;

    if (plugIn == nullptr || typeIndex < 0)
    {
        clearOutputs(data);
        return kResultOk;
    }

    // The type index gives the channel count, 0 for mono and 1 for stereo. Buffers are checked
    // against the plug-in that is in place, not against what the bus objects currently say.
    const int32 channels = typeIndex + 1;
    if (data.symbolicSampleSize != kSample32 || !hasChannels(data.inputs[0], channels)
        || !hasChannels(data.outputs[0], channels))
    {
        clearOutputs(data);
        return kResultOk;
    }
    // The host says the mode with every block; setupProcessing's may be stale.
    const bool offlineBlock = data.processMode == kOffline;
    resetGate.setOffline(offlineBlock);
    postedValues.noteBlock();
    ZvShellResetGate::BlockPosition position;
    if (data.processContext != nullptr)
        position = {true, double(data.processContext->projectTimeSamples), data.numSamples,
                    (data.processContext->state & ProcessContext::kPlaying) != 0};
    resetGate.beginBlock(*plugIn, juce::Time::getHighResolutionTicks(), position);
    if (!offlineBlock)
        realTimeSamples.fetch_add(data.numSamples, std::memory_order_relaxed);

    // Two ways for automation. A real-time block avoids the UI lock and uses takeRealTimeValue(),
    // leaving the stored values to the message side. An offline block takes the lock and sets the
    // stored values itself, so what is rendered does not depend on when a timer tick comes.
    if (data.inputParameterChanges != nullptr)
    {
        if (offlineBlock)
        {
            // Offline rendering may wait briefly: the values are set as the UI side sets them, under its lock.
            ZvModuleMessageThread::ScopedUiLock lock;
            leaveRealTimeValues();
            bool set = false;
            forEachLastPoint(*data.inputParameterChanges, [&](ParamID id, ParamValue value) {
                const int index = mapParameterId(id);
                if (index >= 0)
                    setFromNormalized(index, value);
                set = set || index >= 0;
            });
            // Each value flushed a set of its own: the block plays the newest, which holds them all.
            if (set)
                plugIn->syncCoefficientQueue();
        }
        else
        {
            releaseOutdatedRealTimeValues();
            forEachLastPoint(*data.inputParameterChanges,
                             [&](ParamID id, ParamValue value) { takeRealTimeValue(mapParameterId(id), value); });
        }
    }
    else if (offlineBlock && heldCount > 0)
    {
        // The first offline block after real-time playing has to hand the held values over even if
        // it brings no automation. The count keeps later blocks from taking the lock for nothing.
        ZvModuleMessageThread::ScopedUiLock lock;
        leaveRealTimeValues();
    }
    else if (!offlineBlock)
        releaseOutdatedRealTimeValues();

    float* sidechain = nullptr;
    if (data.numInputs >= 2 && data.inputs[1].numChannels >= 1 && data.inputs[1].channelBuffers32 != nullptr)
        sidechain = data.inputs[1].channelBuffers32[0];
    float** in = data.inputs[0].channelBuffers32;
    float** out = data.outputs[0].channelBuffers32;
    // The sidechain sits right behind the main channels: index 1 for mono, index 2 for stereo. The
    // descriptors below still announce just the main count, so the plug-in has to know of the
    // extra entry, which is null when no sidechain is connected.
    float* inputArray[3] = {in[0], channels == 2 ? in[1] : sidechain, channels == 2 ? sidechain : nullptr};
    float* outputArray[2] = {out[0], channels == 2 ? out[1] : nullptr};
    const VekBufferDescriptor inputs{data.numSamples, channels, 0, inputArray};
    const VekBufferDescriptor outputs{data.numSamples, channels, 0, outputArray};

    plugIn->processReplacing(inputs, outputs);
    return kResultOk;
}

// Gives one automation value to the DSP at once and posts it for the message side, both marked
// with the version seen here. If the parameter is changed elsewhere later, the version no longer
// matches and releaseOutdatedRealTimeValues() lets the value go. Runs inside process(), without
// the UI lock.
void ZvShellVST3::takeRealTimeValue(int index, double normalized) noexcept
{
    std::uint32_t version = 0;
    // A value the host held from before a change of the plug-in's own is neither heard nor handed on.
    if (index < 0 || index >= plugIn->getNumParameters() || !postedValues.acceptingVersion(index, version))
        return;
    if (plugIn->setRealTimeValue(index, normalized))
    {
        // Counted once per parameter, however many blocks bring a new value; heldCount must equal
        // the number of true marks, because the release loops and the offline branch trust it.
        if (!held[std::size_t(index)])
            ++heldCount;
        held[std::size_t(index)] = true;
        heldVersions[std::size_t(index)] = version;
    }
    postedValues.post(index, normalized, version);
}

void ZvShellVST3::releaseOutdatedRealTimeValues() noexcept
{
    if (heldCount == 0)
        return;
    // A change the message side made since a value was taken is newer: the plug-in's values hold it.
    const int count = std::min(plugIn->getNumParameters(), ZvVst3ParameterMailbox::kSlots);
    for (int i = 0; i < count; ++i)
        if (held[std::size_t(i)] && !postedValues.isCurrent(i, heldVersions[std::size_t(i)]))
            releaseRealTimeValue(i);
}

void ZvShellVST3::releaseRealTimeValue(int index) noexcept
{
    plugIn->clearRealTimeValue(index);
    held[std::size_t(index)] = false;
    --heldCount;
}

// Passes from real-time to offline playing. The posted values must be stored first: once a held
// value is released the DSP follows the stored one, which would otherwise still be older than what
// was heard. The editors are not told, since this runs on the processing thread. The caller holds
// the UI lock.
void ZvShellVST3::leaveRealTimeValues()
{
    if (heldCount == 0)
        return;
    // Offline the values are set in the block: first they take what real time heard.
    takePostedValues(false);
    for (int i = 0; i < ZvVst3ParameterMailbox::kSlots && heldCount > 0; ++i)
        if (held[std::size_t(i)])
            releaseRealTimeValue(i);
}

void ZvShellVST3::forgetRealTimeValues()
{
    held.fill(false);
    heldCount = 0;
}

void ZvShellVST3::timerCallback()
{
    ZvModuleMessageThread::ScopedUiLock lock;
    if (plugIn == nullptr)
        return;
    // Drained before the notices are flushed, so changes that these values cause in the plug-in
    // are reported in the same tick.
    takePostedValues();
    if (notices)
        notices->flush();
    // An editor made meanwhile (an open) needs none ahead.
    if (editorAheadWanted && !editors.empty())
        editorAheadWanted = false;
    // A quarter of a second of real-time audio: at 48000 Hz that is 12000 samples, reached in the
    // 24th block of 512. The flag is cleared before the work, so it happens once per activation.
    if (editorAheadWanted
        && realTimeSamples.load(std::memory_order_relaxed) >= std::int64_t(processSetup.sampleRate / 4))
    {
        editorAheadWanted = false;
        ZvVST3Editor::prepareAhead(this);
    }
    const double limit = watchdogLimitSeconds(processSetup.maxSamplesPerBlock, processSetup.sampleRate);
    const auto limitTicks = std::int64_t(limit * double(juce::Time::getHighResolutionTicksPerSecond()));
    resetGate.serviceMessageThread(*plugIn, processSetup.sampleRate, juce::Time::getHighResolutionTicks(),
                                   limitTicks);
}

void ZvShellVST3::followPlugIn()
{
    // Assigning directly would build the new object while the old one still exists; the reset
    // makes sure that two never follow a plug-in at once.
    notices.reset();
    if (plugIn != nullptr)
        notices = std::make_unique<ZvShellHostNotices>(plugIn, static_cast<ZvShellHostNotices::Sink&>(*this));
}

bool ZvShellVST3::showValue(int index)
{
    Parameter* shown = parameters.getParameterByIndex(index);
    if (shown == nullptr)
        return false;
    const double value = plugIn->valueToNormalized(index, plugIn->getParameterValue(index));
    // Compared in single precision, as in setFromNormalized(), so a rounding difference does not
    // pass for a change and make valid host values refused.
    const bool moved = float(shown->getNormalized()) != float(value);
    // Host values from before this change are refused until the host hears of it.
    if (moved)
        postedValues.noteOwnChange(index);
    shown->setNormalized(value);
    return moved;
}

// False on the thread that last ran process(). Offline blocks set values there, and a change that
// results must not call the host's edit functions from inside its own process call.
bool ZvShellVST3::canReportNow() { return audioThread.load() != std::this_thread::get_id(); }

void ZvShellVST3::reportSingleValue(int index)
{
    // What process() posted for it is older than the plug-in's own change (the host's echo of an earlier edit).
    postedValues.discard(index);
    // The host hears of an edit as it is made (one without a handler never will).
    postedValues.noteHeard(index);
    const Parameter* shown = parameters.getParameterByIndex(index);
    if (shown == nullptr || getComponentHandler() == nullptr)
        return;
    const ParamID id = shown->getInfo().id;
    const ParamValue value = shown->getNormalized();
    // The qualified calls go round this class's overrides, which would map an id that is already
    // the host's to an index. Begin and end enclose the single value because VST3 expects an edit
    // inside a gesture.
    SingleComponentEffect::beginEdit(id);
    SingleComponentEffect::performEdit(id, value);
    SingleComponentEffect::endEdit(id);
}

void ZvShellVST3::reportAllValues(std::span<const int> moved)
{
    // As for one value: the host reads the values back below, and an older posted one must not win.
    for (const int index : moved)
        postedValues.discard(index);
    // The host hears of them when it reads them back; one without a handler never will.
    if (getComponentHandler() == nullptr)
        for (const int index : moved)
            postedValues.noteHeard(index);
    restartComponent(kParamValuesChanged);
}

void ZvShellVST3::checkLatency()
{
    if (getComponentHandler() == nullptr || plugIn == nullptr)
        return;
    // Compared with the last value reported, so the host is asked to restart only on a real
    // change; a latency restart can interrupt its playback.
    const int latency = plugIn->getLatencySamples();
    if (latency != reportedLatency)
    {
        reportedLatency = latency;
        restartComponent(kLatencyChanged);
    }
}

tresult ZvShellVST3::beginEdit(ParamID id)
{
    return SingleComponentEffect::beginEdit(ParamID(mapParameterId(id)));
}

tresult ZvShellVST3::performEdit(ParamID id, ParamValue valueNormalized)
{
    return SingleComponentEffect::performEdit(ParamID(mapParameterId(id)), valueNormalized);
}

tresult ZvShellVST3::endEdit(ParamID id)
{
    // The latency is looked at after the gesture has ended, so dragging a control through several
    // latencies costs at most one restart when it is released, and none if it comes back to where
    // it began.
    const tresult result = SingleComponentEffect::endEdit(ParamID(mapParameterId(id)));
    checkLatency();
    return result;
}

void ZvShellVST3::setFromNormalized(int index, double normalized)
{
    if (Parameter* shown = parameters.getParameterByIndex(index))
        shown->setNormalized(normalized);
    // A host that keeps normalized values in single precision echoes the current value back rounded: the
    // plain value stays as it is.
    const double current = plugIn->valueToNormalized(index, plugIn->getParameterValue(index));
    if (float(normalized) == float(current))
        return;
    const ZvShellHostNotices::HostSetScope fromHost(notices.get(), index);
    plugIn->setParameterValue(index, plugIn->normalizedToValue(index, normalized));
}

void ZvShellVST3::takePostedValues(bool tellTheEditors)
{
    if (plugIn == nullptr)
        return;
    // A value the host also sent through setParamNormalized equals the current one and changes nothing.
    postedValues.drain([&](int index, double normalized) {
        // A value may have been posted for a plug-in with more parameters than the one now in
        // place.
        if (index >= plugIn->getNumParameters())
            return;
        setFromNormalized(index, normalized);
        SingleComponentEffect::setParamNormalized(ParamID(index), normalized);
        if (tellTheEditors)
            tellEditors(index);
    });
}

void ZvShellVST3::uiPerformEdit(std::uint32_t id, double plainValue)
{
    const int index = mapParameterId(id);
    if (plugIn == nullptr || index < 0)
        return;
    // The normalized value goes to the host and, converted back, to the plug-in. Both thus hold
    // the same position, also where the conversion rounds to a step.
    const double normalized = plugIn->valueToNormalized(index, plainValue);
    // The edit is newer than what process() posted for it.
    postedValues.discard(index);
    SingleComponentEffect::setParamNormalized(ParamID(index), normalized);
    {
        // This edit goes to the host below; what it moves besides goes through the notices.
        const ZvShellHostNotices::HostSetScope fromEditor(notices.get(), index);
        plugIn->setParameterValue(index, plugIn->normalizedToValue(index, normalized));
    }
    // After the values have it: from the next block the DSP follows them, not what the host sent before.
    postedValues.noteChange(index);
    SingleComponentEffect::performEdit(ParamID(index), normalized);
}

ParamValue PLUGIN_API ZvShellVST3::getParamNormalized(ParamID id)
{
    return hostValue(__func__, ParamValue(0.0), [&] {
        ZvModuleMessageThread::ScopedUiLock lock;
        // Values played but not yet stored are taken in first, so the host does not read back
        // something older than its own automation.
        takePostedValues();
        const int index = mapParameterId(id);
        if (index < 0)
            return 0.0;
        // The host knows the value after this answer, which ends the refusal of its automation
        // that noteOwnChange() began for this parameter.
        postedValues.noteHeard(index);
        return plugIn->valueToNormalized(index, plugIn->getParameterValue(index));
    });
}

tresult PLUGIN_API ZvShellVST3::setParamNormalized(ParamID id, ParamValue value)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            const int index = mapParameterId(id);
            // What process() posted for this parameter is older than this call.
            postedValues.discard(index);
            takePostedValues();
            // NaN has to be turned away before the clamp, which would let it through.
            if (index < 0 || !std::isfinite(value))
                return tresult(kResultFalse);
            value = std::clamp(value, 0.0, 1.0);
            setFromNormalized(index, value);
            postedValues.noteChange(index);
            const tresult result = SingleComponentEffect::setParamNormalized(ParamID(index), value);
            tellEditors(index);
            return result;
        },
        kResultFalse);
}

tresult PLUGIN_API ZvShellVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            const int index = mapParameterId(id);
            if (index < 0 || string == nullptr)
                return tresult(kResultFalse);
            char text[256] = "<not-set>";
            // The buffer starts with a visible placeholder, which the host shows if the plug-in
            // writes nothing. The unit is added after one blank, as in "-6.0 dB", and left out
            // with its blank when empty.
            plugIn->formatValue(index, plainValueForHostText(*plugIn, index, std::clamp(valueNormalized, 0.0, 1.0)),
                                text, int(sizeof text));
            char unit[256] = {};
            plugIn->getParameterUnit(index, unit, int(sizeof unit));
            std::string shown = text;
            if (unit[0] != 0)
                shown += std::string(" ") + unit;
            Zv::Vst3::utf8ToUtf16(shown, string, 128);
            return tresult(kResultOk);
        },
        kResultFalse);
}

// The reverse of getParamStringByValue(), with three ways in fixed order: a parser supplied by the
// plug-in, the list of value names, or a number with an optional unit. Each yields a plain value
// that is normalized at the end. On failure the host's output argument is left unchanged.
tresult PLUGIN_API ZvShellVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            if (plugIn == nullptr || string == nullptr)
                return tresult(kResultFalse);
            int index = plugIn->getParameterIndex(id);
            if (index == -1)
            {
                if (id >= std::uint32_t(plugIn->getNumParameters()))
                    return tresult(kResultFalse);
                index = int(id);
            }
            // Typed texts may carry blanks at either end: compare without them.
            const std::string text = trimmedText(Zv::Vst3::utf16ToUtf8(string, 128));
            double plain = 0.0;
            IVekPlugIn* p = plugIn;
            if (VekParseValueCallback parse = plugIn->getUserPointer(index))
            {
                const IVekParameterTextContext* context = plugIn->getType()->getParameterSet();
                if (!parse(context, index, text.c_str(), &plain))
                    return tresult(kResultFalse);
            }
            else if (const char* const* names = plugIn->getValueNames(index))
            {
                const float minimum = float(plugIn->getMinimum(index));
                const float maximum = float(plugIn->getMaximum(index));
                bool found = false;
                bool namesEnded = false;
                // Tries the positions from the minimum up and takes the first match. A range from
                // 2 to 5 runs i from 0 to 3, and a match at i = 1 gives the plain value 3.
                for (int i = 0; i <= int(maximum - minimum) && !found; ++i)
                {
                    // Once the closing null has been met the flag stays set, and the short circuit
                    // keeps entries behind it from being read. The formatted texts are still
                    // compared for the remaining positions.
                    namesEnded = namesEnded || names[i] == nullptr;
                    // The value name, or the text this shell shows for the position (they may differ).
                    char shown[256] = {};
                    p->formatValue(index, double(i) + double(minimum), shown, int(sizeof shown));
                    if ((!namesEnded && trimmedText(names[i]) == text) || (shown[0] != 0 && trimmedText(shown) == text))
                    {
                        plain = double(i) + double(minimum);
                        found = true;
                    }
                }
                if (!found)
                    return tresult(kResultFalse);
            }
            else
            {
                char unit[256] = {};
                plugIn->getParameterUnit(index, unit, int(sizeof unit));
                // The unit and what follows it are cut off: "12 dB" with the unit "dB" leaves "12
                // ".
                std::string number = text;
                if (unit[0] != 0)
                    if (const auto at = number.find(unit); at != std::string::npos)
                        number.erase(at);
                const char* first = number.c_str();
                char* end = nullptr;
                // Serves only to see that the text begins with a number, as shown by the end
                // pointer having moved. The value itself comes from the parser below.
                std::strtod(first, &end);
                if (end == first)
                    return tresult(kResultFalse);
                parseValueTextWithPrefix(number.c_str(), &plain);
            }
            if (!std::isfinite(plain))
                return tresult(kResultFalse);
            // A typed value beyond the range reads as its end.
            valueNormalized = std::clamp(plugIn->valueToNormalized(index, plain), 0.0, 1.0);
            return tresult(kResultOk);
        },
        kResultFalse);
}

IPlugView* PLUGIN_API ZvShellVST3::createView(FIDString name)
{
    return hostValue(__func__, static_cast<IPlugView*>(nullptr), [&]() -> IPlugView* {
        ZvModuleMessageThread::ScopedUiLock lock;
        ZvVST3Editor* editor = ZvVST3Editor::create(this, name);
        return editor == nullptr ? nullptr : static_cast<IPlugView*>(editor);
    });
}

void ZvShellVST3::editorCreated(ZvVST3Editor* editor) { editors.push_back(editor); }

void ZvShellVST3::editorDeleted(ZvVST3Editor* editor) { std::erase(editors, editor); }

void ZvShellVST3::tellEditors(int index)
{
    if (editors.empty() || plugIn == nullptr || index < 0 || index >= plugIn->getNumParameters())
        return;
    const std::uint32_t id = plugIn->getParameterId(index);
    const double value = plugIn->getParameterValue(index);
    // Loops over a copy, so an editor that adds to or removes from the list during the call does
    // not invalidate the iteration.
    for (ZvVST3Editor* editor : std::vector<ZvVST3Editor*>(editors))
        editor->parameterChangedByHost(id, value);
}

tresult PLUGIN_API ZvShellVST3::openHelp(TBool) { return kResultFalse; }

tresult PLUGIN_API ZvShellVST3::openAboutBox(TBool) { return kResultFalse; }

tresult PLUGIN_API ZvShellVST3::getState(IBStream* state)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            if (state == nullptr || plugIn == nullptr)
                return tresult(kResultFalse);
            // A save right after playing must hold the automation just heard, even if no timer
            // tick has stored it yet.
            takePostedValues();
            const ZvGenericPreset record = plugIn->getCurrentPreset(1);
            ::MemoryStream bytes(1024);
            if (!record.writeToStream(bytes))
                return tresult(kResultFalse);
            const std::uint32_t length = bytes.length();
            // Eight bytes lead the record: a tag of zero, then the length with its low byte first.
            // A record of 528 bytes gives 10 02 00 00 in hexadecimal for the length, which
            // readState() puts together again with readLe32().
            std::uint8_t header[8] = {0, 0, 0, 0, std::uint8_t(length), std::uint8_t(length >> 8),
                                      std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
            int32 written = 0;
            if (state->write(header, 8, &written) != kResultOk || written != 8)
                return tresult(kResultFalse);
            if (length != 0
                && (state->write(const_cast<std::uint8_t*>(bytes.getBuffer()), int32(length), &written) != kResultOk
                    || written != int32(length)))
                return tresult(kResultFalse);
            return tresult(kResultOk);
        },
        kResultFalse);
}

tresult PLUGIN_API ZvShellVST3::setState(IBStream* state)
{
    return hostCall(__func__, 
        [&] {
            ZvModuleMessageThread::ScopedUiLock lock;
            return readState(state);
        },
        kResultFalse);
}

// Processor and controller are one object here, so the component's state is the same data and goes
// the same way.
tresult PLUGIN_API ZvShellVST3::setComponentState(IBStream* state) { return setState(state); }

bool ZvShellVST3::applyRecord(const ZvGenericPreset& record)
{
    // Asked before anything is changed, so a record meant for something else leaves the present
    // sound as it was.
    if (!plugIn->acceptsPresetData(record))
        return false;
    logMessage(1, "==================================\n");
    logMessage(1, "Setting from Generic Preset in VST3 stream\n");
    if (!plugIn->applyHostState(record))
        return false;
    // Automation posted before the restore is older than the state.
    postedValues.clear();
    // Marks each parameter as changed, so the next real-time block finds its held values outdated
    // and releases them; otherwise the DSP would keep playing old automation over the restored
    // state.
    for (int i = 0; i < plugIn->getNumParameters(); ++i)
        postedValues.noteChange(i);
    return true;
}

tresult ZvShellVST3::readState(IBStream* stream)
{
    if (stream == nullptr || plugIn == nullptr)
        return kResultFalse;
    std::vector<std::uint8_t> bytes;
    if (!readRemaining(stream, bytes))
    {
        logMessage(1, "ZvShellVST3::setState : the state cannot be read or is too large\n");
        return kResultFalse;
    }

    // The VST2 form is tried first on a view of the bytes, which must outlive it. kNotImplemented
    // means that the data is not of that form and may be this format's own; any other result is
    // final, so a damaged VST2 state is not read a second time as something else.
    Steinberg::MemoryStream memory(bytes.data(), int64(bytes.size()));
    const tresult vst2 = loadVst2Chunk(&memory);
    if (vst2 != kNotImplemented)
    {
        return vst2;
    }

    if (bytes.size() < 8)
        return kResultFalse;
    // Both fields are checked as signed numbers, so a set top bit counts as damage. The length may
    // be smaller than what follows the header, and the surplus is ignored; with 528 bytes in total
    // it can be at most 520.
    const std::int32_t tag = std::int32_t(readLe32(bytes.data()));
    const std::int32_t length = std::int32_t(readLe32(bytes.data() + 4));
    if (tag < 0 || length < 0 || std::size_t(length) > bytes.size() - 8)
    {
        logMessage(1, "ZvShellVST3::setState : damaged state header (tag %d, length %d, %zu bytes)\n", tag, length,
                   bytes.size());
        return kResultFalse;
    }
    ::MemoryStream recordBytes(bytes.data() + 8, std::size_t(length));
    ZvGenericPreset record;
    if (!recordBytes.isOpen() || !record.readFromStream(recordBytes) || !applyRecord(record))
    {
        logMessage(1, "ZvShellVST3::setState : the preset record was refused\n");
        return kResultFalse;
    }
    return kResultOk;
}

tresult ZvShellVST3::loadVst2Chunk(IBStream* stream)
{
    Zv::Vst3::Vst2WrapperState wrapped;
    const auto status = Zv::Vst3::tryReadVst2WrapperState(stream, wrapped);
    if (status == Zv::Vst3::Vst2StateStatus::notVst2State)
        return kNotImplemented;
    if (status != Zv::Vst3::Vst2StateStatus::ok)
    {
        logMessage(1, "ZvShellVST3::setState : VST2 state refused (%s)\n", Zv::Vst3::describe(status));
        return kResultFalse;
    }
    ZvVst2Chunk chunk;
    const auto parsed = ZvVst2Chunk::tryParse(wrapped.chunk.data(), wrapped.chunk.size(), chunk);
    if (parsed != ZvVst2Chunk::Status::ok)
    {
        logMessage(1, "ZvShellVST3::setState : VST2 chunk refused (%s)\n", ZvVst2Chunk::describe(parsed));
        return kResultFalse;
    }
    if (!chunk.trailer.empty())
    {
        // The whole state, MIDI assignments included, as the VST2 build restores it: a trailer that cannot be
        // read is a damaged chunk, not one to read by its records.
        ::MemoryStream recordBytes(chunk.trailer.data(), chunk.trailer.size());
        ZvGenericPreset record;
        if (!recordBytes.isOpen() || !record.readFromStream(recordBytes) || !applyRecord(record))
        {
            logMessage(1, "ZvShellVST3::setState : the VST2 chunk's preset record was refused\n");
            return kResultFalse;
        }
        return kResultOk;
    }
    // A pass of its own ahead of the one that applies, so that one bad number near the end does
    // not leave the plug-in with half of the state.
    for (const auto& r : chunk.records)
        if (!std::isfinite(r.value))
        {
            logMessage(1, "ZvShellVST3::setState : VST2 chunk holds a value that is not a number\n");
            return kResultFalse;
        }
    // The records hold normalized values (the VST2 getParameter); the plug-in takes plain ones.
    for (const auto& r : chunk.records)
    {
        // Records for parameters this plug-in does not have are skipped, and the rest still load.
        const int index = mapParameterId(r.id);
        if (index < 0)
            continue;
        const double normalized = std::clamp(plugIn->mapPresetValue(r.value), 0.0, 1.0);
        uiPerformEdit(r.id, plugIn->normalizedToValue(index, normalized));
    }
    return kResultOk;
}
