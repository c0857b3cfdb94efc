#include "core/product/ZvGrolt_PlugIn.h"

#include "core/framework/VekStatus.h"
#include "core/framework/ZvShellAlgorithmContext.h"
#include "core/log/ZvDebugLog.h"
#include "core/product/ZvGrolt_ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
constexpr std::size_t kMeterReadPayload = 8 + sizeof(void*); // {u32 code, u32 capacity, destination}

std::uint32_t payloadCode(const DspMessage& message)
{
    std::uint32_t code = 0;
    std::memcpy(&code, message.getData(), sizeof code);
    return code;
}

int unhandled(const DspMessage& message)
{
    return static_cast<int>(std::min<std::uint64_t>(message.getSize(), 0x7FFFFFFF));
}

void relax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

void writeTap(float* tap, float value) noexcept
{
    if (tap != nullptr)
        *tap = value;
}

template <int N>
bool fitsState(const void* memory, std::size_t size)
{
    return memory != nullptr && size >= sizeof(Grolt<N, float>) &&
           reinterpret_cast<std::uintptr_t>(memory) % alignof(Grolt<N, float>) == 0;
}
}

ZvGrolt_PlugIn::ZvGrolt_PlugIn(IVekPlugInType* type, IVekPlugInProcessingHost* processingHost,
                               IVekPlugInEnvironment* environment)
    : VekPlugIn(type, processingHost, environment)
{
}

ZvGrolt_PlugIn::~ZvGrolt_PlugIn() = default;

int ZvGrolt_PlugIn::getMeterValueCount() const { return getNumInputs() * 3 + 4; }

bool ZvGrolt_PlugIn::hasDspState() const
{
    return queue != nullptr && (isStereoLayout() ? stereoState != nullptr : monoState != nullptr);
}

int ZvGrolt_PlugIn::getWaitingCoefficientSets() const { return queue ? queue->waitingCount() : 0; }

// ---- Processing ----

template <int N>
int ZvGrolt_PlugIn::process(Grolt<N, float>& state, const VekBufferDescriptor& inputs,
                            const VekBufferDescriptor& outputs)
{
    // A record that cannot carry the layout's channels is not processed.
    if (inputs.channels == nullptr || outputs.channels == nullptr || inputs.channelCount < N ||
        outputs.channelCount < N)
        return 0;
    for (int c = 0; c < N; ++c)
        if (inputs.channels[c] == nullptr || outputs.channels[c] == nullptr)
            return 0;
    Grolt<N, float>::process(state, inputs.channels, outputs.channels, blockSet(), inputs.frameCount);
    return 0;
}

const GroltCoefficients& ZvGrolt_PlugIn::blockSet() noexcept
{
    const QueuedSet& queued = queue->currentSet();
    if (realTime.heldCount == 0 || queued.designed == 0)
        return queued.set;
    if (realTime.moved || realTime.designedOver != queued.designed)
    {
        // The same design the parameter values make, so a real-time value sounds as it does once they have it.
        double plain[Zv::kGroltValueCount];
        for (int i = 0; i < Zv::kGroltValueCount; ++i)
        {
            plain[i] = queued.values[i];
            // As the shells set a host's value: one equal to the current in single precision leaves it.
            if (realTime.held[i]
                && float(realTime.normalized[i]) != float(valueToNormalized(realTime.index[i], queued.values[i])))
                plain[i] = realTime.plain[i];
        }
        computeGroltCoefficients(realTime.set, Zv::groltParametersFromValues(plain, queued.set.sampleRate));
        realTime.set.sequence = queued.set.sequence;
        realTime.designedOver = queued.designed;
        realTime.moved = false;
    }
    return realTime.set;
}

int ZvGrolt_PlugIn::tablePosition(int index) const noexcept
{
    if (index < 0 || index >= getNumParameters())
        return -1;
    const std::uint32_t id = getParameterId(index);
    for (int i = 0; i < Zv::kGroltValueCount; ++i)
        if (groltParameters[i].id == id)
            return i;
    return -1;
}

bool ZvGrolt_PlugIn::setRealTimeValue(int index, double normalized) noexcept
{
    const int at = tablePosition(index);
    if (at < 0 || queue == nullptr || !std::isfinite(normalized))
        return false;
    // The values' own range, as they would store it.
    const double plain = std::max(getMinimum(index), std::min(getMaximum(index), normalizedToValue(index, normalized)));
    if (!realTime.held[at])
        ++realTime.heldCount;
    realTime.held[at] = true;
    realTime.index[at] = index;
    realTime.normalized[at] = normalized;
    realTime.plain[at] = plain;
    realTime.moved = true;
    return true;
}

void ZvGrolt_PlugIn::clearRealTimeValue(int index) noexcept
{
    const int at = tablePosition(index);
    if (at < 0 || !realTime.held[at])
        return;
    realTime.held[at] = false;
    --realTime.heldCount;
    realTime.moved = true;
}

int ZvGrolt_PlugIn::processReplacing(const VekBufferDescriptor& inputs, const VekBufferDescriptor& outputs)
{
    if (queue == nullptr)
        return 0;
    if (isStereoLayout())
        return stereoState ? process(*stereoState, inputs, outputs) : 0;
    return monoState ? process(*monoState, inputs, outputs) : 0;
}

int ZvGrolt_PlugIn::processAlgorithm(ZvShellAlgorithmContext* context)
{
    if (context == nullptr)
        return 0;
    return processAlgorithmFields(context->inputs, context->outputs, context->bufferLength, context->coefficients,
                                  context->dspState, context->meterTaps);
}

int ZvGrolt_PlugIn::processAlgorithmFields(const float* const* inputs, float* const* outputs,
                                           const std::int32_t* sampleCount, const void* coefficientPacket,
                                           void* dspState, float* const* meterTaps)
{
    if (dspState == nullptr || coefficientPacket == nullptr || inputs == nullptr || outputs == nullptr ||
        sampleCount == nullptr)
        return 0;
    GroltCoefficients set;
    std::memcpy(&set, coefficientPacket, sizeof set);
    if (isStereoLayout())
    {
        auto& state = *static_cast<StereoState*>(dspState);
        StereoState::process(state, inputs, outputs, set, *sampleCount);
        if (meterTaps != nullptr)
        {
            writeTap(meterTaps[0], state.meters[0].peak);
            writeTap(meterTaps[1], state.meters[1].peak);
            writeTap(meterTaps[2], 0.0f);
        }
    }
    else
    {
        auto& state = *static_cast<MonoState*>(dspState);
        MonoState::process(state, inputs, outputs, set, *sampleCount);
        if (meterTaps != nullptr)
        {
            writeTap(meterTaps[0], state.meters[0].peak);
            writeTap(meterTaps[1], 0.0f);
        }
    }
    return 0;
}

// ---- DSP state ----

int ZvGrolt_PlugIn::initDspState(void* memory, std::size_t size)
{
    if (isStereoLayout())
    {
        if (fitsState<2>(memory, size))
            GroltState::init(*::new (memory) StereoState{});
    }
    else if (fitsState<1>(memory, size))
        GroltState::init(*::new (memory) MonoState{});
    return 0;
}

const void* ZvGrolt_PlugIn::getDspStateMemory() const
{
    return isStereoLayout() ? static_cast<const void*>(stereoState.get()) : static_cast<const void*>(monoState.get());
}

int ZvGrolt_PlugIn::getMeterSnapshotOffset(int flag) const
{
    if (flag != 0)
        return -1;
    return isStereoLayout() ? int(offsetof(StereoState, meterSnapshot)) : int(offsetof(MonoState, meterSnapshot));
}

int ZvGrolt_PlugIn::getMeterRequestOffset() const
{
    return isStereoLayout() ? int(offsetof(StereoState, meterRequest)) : int(offsetof(MonoState, meterRequest));
}

int ZvGrolt_PlugIn::createDspState()
{
    try
    {
        // Made whole before anything is replaced, so a failed allocation leaves the previous state.
        auto freshQueue = std::make_unique<Queue>();
        if (isStereoLayout())
        {
            auto state = std::make_unique<StereoState>();
            GroltState::init(*state);
            stereoState = std::move(state);
        }
        else
        {
            auto state = std::make_unique<MonoState>();
            GroltState::init(*state);
            monoState = std::move(state);
        }
        queue = std::move(freshQueue);
    }
    catch (const std::bad_alloc&)
    {
        return kVekNotEnoughMemory;
    }
    return kVekNoError;
}

int ZvGrolt_PlugIn::releaseDspState()
{
    monoState.reset();
    stereoState.reset();
    queue.reset();
    return kVekNoError;
}

int ZvGrolt_PlugIn::resetDspState()
{
    if (isStereoLayout())
    {
        if (stereoState)
            GroltState::reset(*stereoState);
    }
    else if (monoState)
        GroltState::reset(*monoState);
    return kVekNoError;
}

// ---- Coefficients ----

void ZvGrolt_PlugIn::syncCoefficientQueue()
{
    if (queue)
        queue->sync();
}

void ZvGrolt_PlugIn::receiveCoefficients(const DspMessage& message)
{
    if (queue == nullptr || message.getData() == nullptr || message.getSize() != sizeof(GroltCoefficients))
        return;
    // The producers are the threads that flush the values, so the values are the ones the set was designed from.
    QueuedSet queued;
    std::memcpy(&queued.set, message.getData(), sizeof queued.set);
    for (int i = 0; i < Zv::kGroltValueCount; ++i)
        queued.values[i] = getParameterValueById(groltParameters[i].id);
    // The queue takes one producer at a time. A push is one short copy, so a second producer spins only
    // briefly; the audio thread's current() never waits on this.
    while (pushLock.test_and_set(std::memory_order_acquire))
        relax();
    designedSets = designedSets == UINT32_MAX ? 1 : designedSets + 1;
    queued.designed = designedSets;
    queue->pushSet(queued);
    pushLock.clear(std::memory_order_release);
}

// ---- Meters ----

int ZvGrolt_PlugIn::receiveMessage(const DspMessage& message)
{
    if (message.getData() == nullptr || message.getSize() < 4)
        return unhandled(message);
    const std::uint32_t code = payloadCode(message);
    const bool stereo = isStereoLayout();
    if (stereo ? stereoState == nullptr : monoState == nullptr)
        return unhandled(message);

    if (code == kMeterReadCode)
    {
        if (message.getSize() < kMeterReadPayload)
            return unhandled(message);
        std::uint32_t capacity = 0;
        void* destination = nullptr;
        std::memcpy(&capacity, message.getData() + 4, sizeof capacity);
        std::memcpy(&destination, message.getData() + 8, sizeof destination);
        if (destination == nullptr)
            return unhandled(message);
        float values[StereoState::meterValueCount] = {};
        int count = 0;
        if (stereo)
        {
            GroltState::copyMeterValues(*stereoState, values);
            count = StereoState::meterValueCount;
        }
        else
        {
            GroltState::copyMeterValues(*monoState, values);
            count = MonoState::meterValueCount;
        }
        // Never more than the requester has room for.
        const std::size_t words = std::min<std::size_t>(capacity, std::size_t(count));
        std::memcpy(destination, values, words * sizeof(float));
        return 0;
    }
    if (code == kMeterClearCode)
    {
        if (stereo)
            GroltState::clearMeters(*stereoState);
        else
            GroltState::clearMeters(*monoState);
        return 0;
    }
    return unhandled(message);
}

void ZvGrolt_PlugIn::copyMeterValues(const DspMessage& message)
{
    const std::size_t available = message.getData() ? std::size_t(message.getSize() / sizeof(float)) : 0;
    std::vector<float> values(available);
    if (available > 0)
        std::memcpy(values.data(), message.getData(), available * sizeof(float));
    const auto value = [&](std::size_t i, float& out) {
        if (i < available)
            out = values[i];
        return i < available;
    };

    const int inputs = getNumInputs();
    const int records = prepareMeterBuffer();
    // The "Pitches" record follows the channel records.
    if (inputs >= 0 && inputs < records)
    {
        VekMeterRecord& pitches = meterRecords[std::size_t(inputs)];
        value(0, pitches.words[0]); // word 1: oscillator 1 cosine
        value(2, pitches.words[1]); // word 2: oscillator 1 level
        value(1, pitches.words[2]); // word 3: oscillator 2 cosine
        value(3, pitches.words[3]); // word 4: oscillator 2 level
    }
    for (int c = 0; c < inputs && c < records; ++c)
    {
        VekMeterRecord& record = meterRecords[std::size_t(c)];
        const std::size_t base = 4 + 3 * std::size_t(c);
        float average = 0.0f, meanSquare = 0.0f, peak = 0.0f;
        if (value(base, average))
            record.words[4] = average * average; // word 5
        if (value(base + 1, meanSquare))
            record.words[2] = meanSquare; // word 3
        if (value(base + 2, peak))
            record.words[0] = peak * peak; // word 1
    }
}

int ZvGrolt_PlugIn::readDspStateFromHost()
{
    const std::size_t size = isStereoLayout() ? sizeof(StereoState) : sizeof(MonoState);
    std::vector<std::uint8_t> buffer(size, 0);
    const int status = readPlugInState(0, static_cast<std::uint32_t>(size), buffer.data());
    if (status == kVekNoError)
        logMessage(1, "buffer: %p\n", static_cast<void*>(buffer.data()));
    return status;
}
