#pragma once

// The product's plug-in object: owns the DSP state of its layout (mono or stereo, by its output count) and
// the coefficient queue, and answers the processing, coefficient and meter operations of IVekPlugIn.
// Thread contract: core/framework/IVekPlugIn.h. In short: processReplacing runs on the audio thread and reads the
// queue's current set and the state only; receiveCoefficients may run on more than one producer thread
// (the flushing thread, and the audio thread in offline processing), which are serialised on the push side
// only; state creation, release and reset run on the message thread while the shell is not processing.

#include "core/framework/VekPlugIn.h"
#include "core/product/Grolt.h"
#include "core/product/ZvCoefficientQueue.h"
#include "core/product/ZvGrolt_ParameterValues.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

class ZvGrolt_PlugIn : public VekPlugIn
{
public:
    using MonoState = Grolt<1, float>;
    using StereoState = Grolt<2, float>;
    // One set as it waits for the audio thread, with the plain values it was designed from (the real-time values
    // are designed over them). `designed` is 0 for the default set: it has no values.
    struct QueuedSet
    {
        GroltCoefficients set;
        double values[Zv::kGroltValueCount];
        std::uint32_t designed;
    };
    // Both layouts share one 72-byte set, so the mono and the stereo queue are one class.
    using Queue = ZvCoefficientQueue<QueuedSet, 5>;
    static_assert(std::is_same_v<MonoState::Coefficients, StereoState::Coefficients>);

    // Out-of-band message codes (the first 32-bit word of the payload).
    static constexpr std::uint32_t kMeterReadCode = 0x1000000;
    static constexpr std::uint32_t kMeterClearCode = 0x1000001;

    // Message thread.
    ZvGrolt_PlugIn(IVekPlugInType* type, IVekPlugInProcessingHost* processingHost,
                   IVekPlugInEnvironment* environment);
    ~ZvGrolt_PlugIn() override;

    void copyMeterValues(const DspMessage& message) override;
    int getMeterValueCount() const override;
    int getGenericUIColumns() const override { return 1; }
    int getSnapshotVersion() const override { return 0; }

    int processReplacing(const VekBufferDescriptor& inputs, const VekBufferDescriptor& outputs) override;
    // Audio thread: processAlgorithmFields over the context's fields (core/framework/ZvShellAlgorithmContext.h).
    int processAlgorithm(ZvShellAlgorithmContext* context) override;
    int initDspState(void* memory, std::size_t size) override;
    int getAnalysisBufferId() const override { return -1; }
    int getAnalysisBufferId2() const override { return -1; }
    // The live state of the layout (read by the processing host's readPlugInState); nullptr when none.
    const void* getDspStateMemory() const override;
    int getMeterSnapshotOffset(int flag) const override;
    int getMeterRequestOffset() const override;
    int createDspState() override;
    int releaseDspState() override;
    int resetDspState() override;
    void syncCoefficientQueue() override;
    void receiveCoefficients(const DspMessage& message) override;
    int receiveMessage(const DspMessage& message) override;
    int readDspStateFromHost() override;
    bool setRealTimeValue(int index, double normalized) noexcept override;
    void clearRealTimeValue(int index) noexcept override;

    // Audio thread: one AAX algorithm call from the fields of its context: input and output channel arrays,
    // the block length, the coefficient packet (72 bytes), the DSP state in the host's private data, and the
    // meter taps (nullptr when the context has none; 2 mono, 3 stereo). Does nothing without a state or a
    // packet. Returns 0.
    int processAlgorithmFields(const float* const* inputs, float* const* outputs, const std::int32_t* sampleCount,
                               const void* coefficientPacket, void* dspState, float* const* meterTaps);

    // Message thread: true while the plug-in has a state and a queue for its layout.
    bool hasDspState() const;
    bool isStereoLayout() const { return getNumOutputs() == 2; }
    // The live state of each layout (nullptr when none), for tests and diagnosis: read on the processing
    // thread, or on the message thread while processing is stopped.
    const MonoState* getMonoState() const { return monoState.get(); }
    const StereoState* getStereoState() const { return stereoState.get(); }
    // Any thread: sets waiting unread in the queue; 0 without a queue.
    int getWaitingCoefficientSets() const;

private:
    template <int N>
    int process(Grolt<N, float>& state, const VekBufferDescriptor& inputs, const VekBufferDescriptor& outputs);
    // Audio thread: the set for this block, the real-time values designed over the queue's.
    const GroltCoefficients& blockSet() noexcept;
    // Any thread: the place of a parameter index in the table the sets' values follow; -1 outside it.
    int tablePosition(int index) const noexcept;

    std::unique_ptr<MonoState> monoState;
    std::unique_ptr<StereoState> stereoState;
    std::unique_ptr<Queue> queue;
    // Serialises producers of the queue; the audio thread's current() never takes it.
    std::atomic_flag pushLock = ATOMIC_FLAG_INIT;
    // Producers only: numbers the sets pushed with values.
    std::uint32_t designedSets = 0;

    // Audio thread only: the values the host set for the DSP ahead of the parameter values, and the set designed
    // over the queue's (valid while `designedOver` is the number of the set taken and nothing moved).
    struct RealTimeValues
    {
        double normalized[Zv::kGroltValueCount] = {};
        double plain[Zv::kGroltValueCount] = {};
        int index[Zv::kGroltValueCount] = {};
        bool held[Zv::kGroltValueCount] = {};
        int heldCount = 0;
        bool moved = false;
        std::uint32_t designedOver = 0;
        GroltCoefficients set;
    } realTime;
};
