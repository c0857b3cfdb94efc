/*
 * Drives whole plug-in instances through PlugInRig. A parameter change becomes a coefficient set
 * that waits in a queue, a rendered block takes it into the DSP state, and meter messages read the
 * results back. The queue and the state exist only after rig.prepare, so a test that renders calls
 * it first. Others skip the rig's state and hand the plug-in raw memory, packets or value arrays
 * directly. The editor test changes a factory shared by the whole process and has to put it back.
 */
#include "GroltPlugInRig.h"

#include "core/parameters/VekPlugInSnapshot.h"
#include "core/product/ZvGrolt_PlugInType.h"
#include "presets/record/ZvGenericPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

using grolttest::Channels;
using grolttest::PlugInRig;

namespace
{
constexpr double kRate = 44100.0;

// Lays out a meter read: command code at byte 0, capacity at byte 4, destination pointer at byte
// 8. A field is copied only when the payload has room for it, so a short message can be built
// without writing past its end; size 8 leaves out the destination, size 4 the capacity too. The
// size must be at least 4, as the code is written unconditionally.
std::unique_ptr<DspMessage> meterRead(std::uint32_t capacity, void* destination, std::uint64_t size = 16)
{
    auto message = std::make_unique<DspMessage>(1, size);
    const std::uint32_t code = ZvGrolt_PlugIn::kMeterReadCode;
    std::memcpy(message->getData(), &code, 4);
    if (size >= 8)
        std::memcpy(message->getData() + 4, &capacity, 4);
    if (size >= 16)
        std::memcpy(message->getData() + 8, &destination, sizeof destination);
    return message;
}

std::unique_ptr<DspMessage> coefficients(const GroltCoefficients& set,
                                         std::uint64_t size = sizeof(GroltCoefficients))
{
    auto message = std::make_unique<DspMessage>(0, size);
    // Copying the smaller of the two sizes keeps the read inside the set and the write inside the
    // message. With size 4 only the first four bytes go in; with 144 the whole set does, and the
    // rest of the payload is not written here.
    std::memcpy(message->getData(), &set, std::min<std::uint64_t>(size, sizeof set));
    return message;
}
}

TEST(ZvGrolt_PlugIn, LayoutAnswers)
{
    struct Case
    {
        int channels, meterValues, snapshotOffset, requestOffset;
    };
    // The value count is four oscillator values plus three per channel: 4 + 3 = 7 and 4 + 6 = 10.
    // In both layouts the snapshot begins 8 past the request.
    for (const Case c : {Case{1, 7, 136, 128}, Case{2, 10, 164, 156}})
    {
        SCOPED_TRACE(c.channels);
        PlugInRig rig(c.channels);
        EXPECT_EQ(rig.plugIn->getMeterValueCount(), c.meterValues);
        EXPECT_EQ(rig.plugIn->getMeterSnapshotOffset(0), c.snapshotOffset);
        // There is a single snapshot, at index 0; another index gives -1.
        EXPECT_EQ(rig.plugIn->getMeterSnapshotOffset(1), -1);
        EXPECT_EQ(rig.plugIn->getMeterRequestOffset(), c.requestOffset);
        EXPECT_EQ(rig.plugIn->getGenericUIColumns(), 1);
        EXPECT_EQ(rig.plugIn->getSnapshotVersion(), 0);
        EXPECT_EQ(rig.plugIn->getAnalysisBufferId(), -1);
        EXPECT_EQ(rig.plugIn->getAnalysisBufferId2(), -1);
        EXPECT_EQ(rig.plugIn->getType(), rig.type);
        EXPECT_EQ(rig.type->getNumInstances(), 1);
    }
}

TEST(ZvGrolt_PlugIn, WithoutStateNothingIsProcessedQueuedOrMetered)
{
    PlugInRig rig(2);
    ASSERT_FALSE(rig.plugIn->hasDspState());

    // The output keeps whatever the host left there.
    const Channels input = rig.constant(0.5f, 0.01, kRate);
    // 7 is neither the input level nor silence, so an output that was cleared or passed through
    // would show up just as a processed one would.
    std::vector<float> left(input[0].size(), 7.0f), right(input[0].size(), 7.0f);
    float* out[2] = {left.data(), right.data()};
    // The processing record takes non-const channel pointers for its input as well, hence the
    // casts.
    float* in[2] = {const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
    const int n = int(input[0].size());
    EXPECT_EQ(rig.plugIn->processReplacing({n, 2, 0, in}, {n, 2, 0, out}), 0);
    EXPECT_EQ(left, std::vector<float>(left.size(), 7.0f));

    rig.plugIn->receiveCoefficients(*coefficients(GroltCoefficients{}));
    // Without a state the set is dropped, not held back until one is created.
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 0);
    float meters[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // A non-zero answer means the message was refused, and the destination must then keep its old
    // contents.
    EXPECT_NE(rig.plugIn->receiveMessage(*meterRead(10, meters)), 0);
    EXPECT_EQ(meters[0], 1.0f);
    // Reset and queue sync have to be harmless before a state exists, and must not create one.
    EXPECT_EQ(rig.plugIn->resetDspState(), 0);
    rig.plugIn->syncCoefficientQueue();
    EXPECT_EQ(rig.plugIn->getDspStateMemory(), nullptr);

    // A stereo record against the stereo state with too few channels is not processed either.
    rig.prepare(kRate);
    // Both pointer arrays still hold two channels; only the count of 1 in the records makes the
    // plug-in refuse the block.
    EXPECT_EQ(rig.plugIn->processReplacing({n, 1, 0, in}, {n, 1, 0, out}), 0);
    EXPECT_EQ(left, std::vector<float>(left.size(), 7.0f));
}

TEST(ZvGrolt_PlugIn, OnlyCoefficientBlocksOfTheSetSizeAreQueued)
{
    PlugInRig rig(1);
    rig.prepare(kRate);
    GroltCoefficients set;
    set.sequence = 77;
    // 71 and 73 lie one byte either side of the 72-byte set, and 144 is two sets in one message.
    // The size must match exactly; neither a larger block nor a multiple will do.
    for (std::uint64_t size : {0u, 4u, 71u, 73u, 144u})
    {
        rig.plugIn->receiveCoefficients(*coefficients(set, size));
        EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 0) << size;
    }
    rig.plugIn->receiveCoefficients(*coefficients(set));
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 1);
}

TEST(ZvGrolt_PlugIn, CreatingTheStateAgainReplacesTheQueue)
{
    PlugInRig rig(1);
    rig.prepare(kRate);
    rig.set("gain", -6.0);
    rig.set("gain", -3.0);
    // Each change queues a set of its own, even for the same parameter; a later one does not
    // replace the one still waiting.
    ASSERT_EQ(rig.plugIn->getWaitingCoefficientSets(), 2);

    // Called with no release in between. The two waiting sets must go with the old queue, or their
    // gains would reach the new state.
    ASSERT_EQ(rig.plugIn->createDspState(), 0);
    EXPECT_EQ(rig.plugIn->getWaitingCoefficientSets(), 0);
    // The state shows coefficients only after a block has taken them, so one silent block is
    // rendered before reading.
    rig.render(rig.constant(0.0f, 0.001, kRate));
    // A default set: sequence -1, meter poles never taken, output gain 1.
    EXPECT_EQ(rig.plugIn->getMonoState()->coefficientSequence, -1);
    EXPECT_EQ(rig.plugIn->getMonoState()->outputGain, 1.0f);

    EXPECT_EQ(rig.plugIn->releaseDspState(), 0);
    EXPECT_FALSE(rig.plugIn->hasDspState());
    EXPECT_EQ(rig.plugIn->getMonoState(), nullptr);
}

TEST(ZvGrolt_PlugIn, MeterReadNeverWritesPastItsDestination)
{
    PlugInRig rig(2);
    rig.prepare(kRate);
    rig.render(rig.constant(0.5f, 0.5, kRate));

    struct Case
    {
        std::uint32_t capacity;
        std::uint64_t payload;
        int written; // -1: refused
    };
    // The number written is the smaller of the capacity and the ten stereo values, so 1000 still
    // gives 10. A capacity of 0 is accepted and writes nothing, while the last two rows have no
    // room for the destination and are refused.
    const Case cases[] = {{10, 16, 10}, {3, 16, 3}, {1000, 16, 10}, {0, 16, 0}, {10, 8, -1}, {10, 4, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", payload " << c.payload);
        // -7 marks a slot nobody wrote. Sixteen slots leave six beyond the ten values, enough to
        // reveal an overrun.
        std::vector<float> destination(16, -7.0f);
        const int answer = rig.plugIn->receiveMessage(*meterRead(c.capacity, destination.data(), c.payload));
        // The return value is 0 for a handled message and the payload size for a refused one.
        EXPECT_EQ(answer, c.written < 0 ? int(c.payload) : 0);
        const int written = std::max(c.written, 0);
        for (int i = 0; i < 16; ++i)
        {
            if (i < written)
            {
                EXPECT_NE(destination[std::size_t(i)], -7.0f) << i;
            }
            else
            {
                EXPECT_EQ(destination[std::size_t(i)], -7.0f) << i;
            }
        }
    }
    // Refusal gives the payload size whatever the reason: 16 for a null destination, 12 for a
    // message into which no command was written.
    EXPECT_EQ(rig.plugIn->receiveMessage(*meterRead(10, nullptr)), 16);
    DspMessage unknown(1, 12);
    EXPECT_EQ(rig.plugIn->receiveMessage(unknown), 12);
}

TEST(ZvGrolt_PlugIn, MeterClearZeroesEveryMeter)
{
    PlugInRig rig(2);
    rig.prepare(kRate);
    rig.render(rig.constant(0.5f, 0.2, kRate));
    // Proves the meters hold something first; otherwise the zeros below would say nothing about
    // the clear.
    ASSERT_GT(rig.plugIn->getStereoState()->meters[1].peak, 0.0f);

    // A clear needs only its four-byte code, with no capacity or destination.
    DspMessage clear(1, 4);
    const std::uint32_t code = ZvGrolt_PlugIn::kMeterClearCode;
    std::memcpy(clear.getData(), &code, 4);
    EXPECT_EQ(rig.plugIn->receiveMessage(clear), 0);
    // Read without rendering again, so the clear has to act on the state at once, not with the
    // next block.
    for (const GroltLevelMeter& meter : rig.plugIn->getStereoState()->meters)
    {
        EXPECT_EQ(meter.average, 0.0f);
        EXPECT_EQ(meter.meanSquare, 0.0f);
        EXPECT_EQ(meter.peak, 0.0f);
    }
}

TEST(ZvGrolt_PlugIn, MeterValuesLandInTheRecordsInPowerUnits)
{
    PlugInRig rig(2);
    // osc1 cos, osc2 cos, osc1 level, osc2 level, then average, mean square, peak per channel.
    const float values[10] = {0.9f, 0.8f, 0.5f, 0.25f, 0.1f, 0.02f, 0.3f, 0.2f, 0.05f, 0.6f};
    DspMessage message(0, sizeof values);
    std::memcpy(message.getData(), values, sizeof values);
    // No state was prepared: the meter records belong to the plug-in and are filled from the
    // payload alone.
    rig.plugIn->copyMeterValues(message);

    const VekMeterRecord* pitches = rig.plugIn->getMeterRecord(2);
    ASSERT_NE(pitches, nullptr);
    EXPECT_EQ(pitches->meterIndex, 2);
    // The payload lists both cosines and then both levels, whereas the record pairs each
    // oscillator's cosine with its level. The words therefore take values 0, 2, 1 and 3.
    EXPECT_EQ(pitches->words[0], 0.9f);
    EXPECT_EQ(pitches->words[1], 0.5f);
    EXPECT_EQ(pitches->words[2], 0.8f);
    EXPECT_EQ(pitches->words[3], 0.25f);
    // Channel c's three values start at 4 + 3c. Average and peak are amplitudes and get squared,
    // while the mean square is already a power and is copied: channel 1 gives 0.2 * 0.2 = 0.04,
    // then 0.05, then 0.6 * 0.6 = 0.36. The remarks on the right number the words from 1, the
    // indices from 0.
    for (int c = 0; c < 2; ++c)
    {
        const VekMeterRecord* record = rig.plugIn->getMeterRecord(c);
        EXPECT_FLOAT_EQ(record->words[4], values[4 + 3 * c] * values[4 + 3 * c]); // word 5: average^2
        EXPECT_FLOAT_EQ(record->words[2], values[5 + 3 * c]);                     // word 3: mean square
        EXPECT_FLOAT_EQ(record->words[0], values[6 + 3 * c] * values[6 + 3 * c]); // word 1: peak^2
        EXPECT_EQ(record->words[1], 0.0f);                                        // untouched
    }

    // A short payload updates only what it holds.
    DspMessage shorter(0, 5 * sizeof(float));
    // Five floats end at channel 0's average, so only that word changes in the channel records, to
    // 0.7 * 0.7 = 0.49. Channel 0's mean square and the whole of channel 1 keep the first
    // message's values.
    const float fresh[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.7f};
    std::memcpy(shorter.getData(), fresh, sizeof fresh);
    rig.plugIn->copyMeterValues(shorter);
    EXPECT_FLOAT_EQ(rig.plugIn->getMeterRecord(0)->words[4], 0.49f);
    EXPECT_FLOAT_EQ(rig.plugIn->getMeterRecord(0)->words[2], values[5]);
    EXPECT_FLOAT_EQ(rig.plugIn->getMeterRecord(1)->words[0], values[9] * values[9]);
}

TEST(ZvGrolt_PlugIn, HostMemoryIsInitialisedOnlyWhenItHoldsTheState)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        PlugInRig rig(channels);
        const std::size_t size = groltDspStateSize(std::uint32_t(channels - 1));
        // Larger than either state (176 and 216 bytes), so the byte just past the state and the
        // shifted start both stay inside the buffer.
        alignas(16) std::uint8_t memory[256 + 4];

        std::memset(memory, 0xAB, sizeof memory);
        // The call answers 0 whether it initialises or declines, so only the fill pattern tells
        // the two apart.
        EXPECT_EQ(rig.plugIn->initDspState(memory, size - 1), 0);
        EXPECT_EQ(memory[0], 0xAB);
        EXPECT_EQ(rig.plugIn->initDspState(nullptr, size), 0);
        // The buffer is aligned to 16, so one byte further on is certain to be misaligned.
        EXPECT_EQ(rig.plugIn->initDspState(memory + 1, size), 0); // misaligned
        EXPECT_EQ(memory[1], 0xAB);

        EXPECT_EQ(rig.plugIn->initDspState(memory, size), 0);
        EXPECT_EQ(memory[size], 0xAB); // nothing beyond the state
        float pole = 0.0f;
        // Read through memcpy because this is raw bytes at an offset from the end of the state. A
        // field added or moved near the end of the state shifts both this check and the next.
        std::memcpy(&pole, memory + size - 8, sizeof pole);
        EXPECT_EQ(pole, 0.999f);
        EXPECT_EQ(memory[size - 12], 1); // firstBlock
    }
}

TEST(ZvGrolt_PlugIn, AlgorithmFieldsRunTheHostStateAndFeedTheTaps)
{
    PlugInRig rig(1);
    // 176 bytes is the mono state size, and the alignment matters because initDspState leaves
    // misaligned memory alone.
    alignas(16) std::uint8_t memory[176];
    rig.plugIn->initDspState(memory, sizeof memory);
    GroltCoefficients set;
    GroltParameters p;
    computeGroltCoefficients(set, p);
    // Numbered by hand after the computation; a default set carries -1.
    set.sequence = 1;

    std::vector<float> x(512, 0.5f), y(512, 0.0f);
    const float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    // Both taps start at -1, so one that was never written cannot pass for a real reading.
    float peak = -1.0f, pitch = -1.0f;
    float* taps[2] = {&peak, &pitch};
    const std::int32_t n = 512;
    EXPECT_EQ(rig.plugIn->processAlgorithmFields(in, out, &n, &set, memory, taps), 0);
    // The state lives in the caller's memory, not in the plug-in, so it is viewed there to compare
    // its meter with the tap.
    const auto* state = reinterpret_cast<const Grolt<1, float>*>(memory);
    EXPECT_EQ(peak, state->meters[0].peak);
    EXPECT_GT(peak, 0.0f);
    EXPECT_EQ(pitch, 0.0f);

    // No packet: nothing runs.
    peak = -1.0f;
    EXPECT_EQ(rig.plugIn->processAlgorithmFields(in, out, &n, nullptr, memory, taps), 0);
    EXPECT_EQ(peak, -1.0f);
}

TEST(ZvGrolt_PlugIn, StateReadBackNeedsAHostAndAState)
{
    PlugInRig rig(1);
    EXPECT_EQ(rig.plugIn->readDspStateFromHost(), 9); // attached, but no state yet
    rig.prepare(kRate);
    EXPECT_EQ(rig.plugIn->readDspStateFromHost(), 0);
    // The state from prepare is still in place, so the 6 comes from the missing host alone.
    rig.plugIn->setProcessingHost(nullptr);
    EXPECT_EQ(rig.plugIn->readDspStateFromHost(), 6);
}

TEST(ZvGrolt_PlugIn, SnapshotsStayWithTheirLayoutPresetsGoToBoth)
{
    PlugInRig mono(1);
    PlugInRig stereo(2);
    mono.set("gain", 4.0);

    // The caller owns the snapshot and deletes it once both plug-ins are done with it.
    VekPlugInSnapshot* snapshot = mono.plugIn->createSnapshot(0);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_TRUE(mono.plugIn->acceptsSnapshot(snapshot));
    EXPECT_FALSE(stereo.plugIn->acceptsSnapshot(snapshot));
    // Applied despite the refusal: applySnapshot must itself ignore a foreign layout, so the gain
    // stays at 0.
    stereo.plugIn->applySnapshot(snapshot);
    EXPECT_EQ(stereo.plugIn->getParameterValueById(fourCC("gain")), 0.0);
    delete snapshot;

    const ZvGenericPreset record = mono.plugIn->getCurrentPreset(0);
    // The record carries the shared code instead of the mono type code, which is what lets the
    // stereo plug-in take it.
    EXPECT_EQ(record.getProductCode(), fourCC("GRLT"));
    ASSERT_TRUE(stereo.plugIn->acceptsPresetData(record));
    stereo.plugIn->applyPreset(record);
    EXPECT_EQ(stereo.plugIn->getParameterValueById(fourCC("gain")), 4.0);
}

namespace
{
// A plain function has nowhere to keep its arguments, so the recording factory leaves them in
// these globals for the test to read.
IVekPlugIn* seenPlugIn = nullptr;
IVekPlugInEnvironment* seenEnvironment = nullptr;
// A made-up address that is only ever compared. It must not be dereferenced or deleted.
IZvPlugInUI* const kMadeEditor = reinterpret_cast<IZvPlugInUI*>(std::uintptr_t(0x1000));

IZvPlugInUI* recordingFactory(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
{
    seenPlugIn = plugIn;
    seenEnvironment = environment;
    return kMadeEditor;
}
IZvPlugInUI* throwingFactory(IVekPlugIn*, IVekPlugInEnvironment*) { throw std::runtime_error("no editor"); }

// Restores the empty factory from its destructor, so the reset also happens when a failed ASSERT
// leaves the test early.
struct FactoryReset
{
    ~FactoryReset() { setGroltEditorFactory(nullptr); }
};
}

TEST(ZvGrolt_PlugInType, OwnEditorComesFromTheInstalledFactory)
{
    FactoryReset reset;
    PlugInRig rig(1);
    // The null editor on the next line means something only if no factory is installed at this
    // point.
    ASSERT_EQ(getGroltEditorFactory(), nullptr);
    EXPECT_EQ(rig.type->createEditor(0, rig.plugIn), nullptr);

    setGroltEditorFactory(recordingFactory);
    EXPECT_EQ(rig.type->createEditor(0, rig.plugIn), kMadeEditor);
    EXPECT_EQ(seenPlugIn, rig.plugIn);
    EXPECT_EQ(seenEnvironment, &rig.environment);

    setGroltEditorFactory(throwingFactory);
    // The factory's exception has to stop inside createEditor and come out as a null editor.
    EXPECT_EQ(rig.type->createEditor(0, rig.plugIn), nullptr);

    // Other arguments ask for the generic editor, which the factory never makes.
    setGroltEditorFactory(recordingFactory);
    // The earlier successful call left a pointer here; unless it is cleared, the last check would
    // fail even if the factory was not called.
    seenPlugIn = nullptr;
    rig.type->createEditor(1, rig.plugIn);
    EXPECT_EQ(seenPlugIn, nullptr);
}

TEST(ZvGrolt_PlugIn, UndoOfABlendMoveBringsBackTheActiveSnapshotAndRedoMovesAgain)
{
    PlugInRig rig(2);
    IVekPlugIn& p = *rig.plugIn;
    const auto freq = [&] { return p.getParameterValueById(fourCC("afre")); };
    const auto gain = [&] { return p.getParameterValueById(fourCC("gain")); };
    // Sets up the two ends of the blend: 400 and 6 in one snapshot, 100 and -6 in the other, which
    // is left active.
    rig.set("afre", 400.0);
    rig.set("gain", 6.0);
    p.selectSnapshot(1, 2);
    p.selectSnapshot(-1, 0);
    rig.set("afre", 100.0);
    rig.set("gain", -6.0);
    p.selectSnapshot(0, 2);
    // Drops the steps recorded during the setup, so the blend move is the only one that can be
    // undone and canUndo is false after a single undo.
    p.clearUndoHistory();
    ASSERT_EQ(p.getActiveSnapshot(), 0);

    // The group joins the parameter moves and the change of active snapshot into one step, which a
    // single undo takes back.
    p.beginUndoGroup();
    p.setSnapshotBlend(0.8f, 0.8f);
    p.endUndoGroup();
    ASSERT_EQ(p.getActiveSnapshot(), -2);
    const double movedFreq = freq();
    const double movedGain = gain();
    // At 0.8 the gain lies at -6 + 0.8 * 12 = 3.6. The exact results are kept above so that redo
    // can be compared with them.
    EXPECT_NEAR(movedGain, 3.6, 1e-5);
    EXPECT_GT(movedFreq, 200.0);
    EXPECT_EQ(p.getUndoTitle(), "Undo Set Snapshot Blend Amount");

    // A second round shows that undo and redo leave the history intact and can be repeated with
    // the same results.
    for (int round = 0; round < 2; ++round)
    {
        p.undo();
        EXPECT_EQ(p.getActiveSnapshot(), 0) << round;
        EXPECT_DOUBLE_EQ(freq(), 100.0) << round;
        EXPECT_DOUBLE_EQ(gain(), -6.0) << round;
        EXPECT_FLOAT_EQ(p.getSnapshotBlend(0), 0.5f) << round;
        EXPECT_FALSE(p.canUndo()) << round;
        EXPECT_EQ(p.getRedoTitle(), "Redo Set Snapshot Blend Amount") << round;

        p.redo();
        EXPECT_EQ(p.getActiveSnapshot(), -2) << round;
        EXPECT_DOUBLE_EQ(freq(), movedFreq) << round;
        EXPECT_DOUBLE_EQ(gain(), movedGain) << round;
        EXPECT_FLOAT_EQ(p.getSnapshotBlend(0), 0.8f) << round;
        EXPECT_FALSE(p.canRedo()) << round;
        EXPECT_EQ(p.getUndoTitle(), "Undo Set Snapshot Blend Amount") << round;
    }
}

// A real-time value sounds as the values will once they hold it, stays in place over the values' later sets,
// and yields to them once cleared; a host's single-precision echo of the current value leaves it as it is.
TEST(ZvGrolt_PlugIn, RealTimeValuesSoundAsTheValuesDoAndHoldOverTheirLaterSets)
{
    // One rig receives real-time values, the other gets the same settings as ordinary parameter
    // values and serves as the reference.
    PlugInRig live(2), model(2);
    live.prepare(kRate);
    model.prepare(kRate);
    ZvGrolt_PlugIn& p = *live.plugIn;
    const int gain = p.getParameterIndex(fourCC("gain"));
    const int wet = p.getParameterIndex(fourCC("wetd"));
    const Channels input = live.constant(0.4f, 0.05, kRate);
    // The model's reference plays its newest set at once, as a real-time value is heard.
    const auto same = [&](const char* what) {
        model.plugIn->syncCoefficientQueue();
        const Channels a = live.render(input), b = model.render(input);
        // Compared bit for bit, without tolerance. That works only while both rigs render the same
        // blocks in step, since their states run on from one call to the next.
        for (std::size_t c = 0; c < a.size(); ++c)
            ASSERT_EQ(std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)), 0) << what;
    };

    ASSERT_TRUE(p.setRealTimeValue(gain, 0.2));
    ASSERT_TRUE(p.setRealTimeValue(wet, 0.65));
    // Real-time values are normalized, while setParameterValue takes the parameter's own units, so
    // the model converts first.
    model.plugIn->setParameterValue(gain, model.plugIn->normalizedToValue(gain, 0.2));
    model.plugIn->setParameterValue(wet, model.plugIn->normalizedToValue(wet, 0.65));
    same("real-time values");

    // A set the values flush for another parameter keeps the real-time ones in place.
    live.set("mgan", -6.0);
    model.set("mgan", -6.0);
    same("after the values' next set");

    // Cleared, the DSP follows the values again (which never held the real-time gain).
    p.clearRealTimeValue(gain);
    model.set("gain", p.getParameterValue(gain));
    same("cleared");
    live.set("gain", 1.3);
    model.set("gain", 1.3);
    same("the values' own change");

    // The current value echoed in single precision is not a change.
    const double current = p.valueToNormalized(gain, p.getParameterValue(gain));
    // Makes sure that rounding to float really alters this number. If it did not, the echo would
    // be identical and the check would prove nothing.
    ASSERT_NE(double(float(current)), current);
    // The echo is still accepted and answers true, although the sound must not change.
    ASSERT_TRUE(p.setRealTimeValue(gain, double(float(current))));
    same("an echo of the current value");

    // Refused with false: an index just below the range, one just past it, and a value that is not
    // a number.
    EXPECT_FALSE(p.setRealTimeValue(-1, 0.5));
    EXPECT_FALSE(p.setRealTimeValue(p.getNumParameters(), 0.5));
    EXPECT_FALSE(p.setRealTimeValue(gain, std::nan("")));
}
