// Two threads push coefficient sets into one plug-in (the flushing thread, and the audio thread of an
// offline render) while a third processes blocks. The producers are serialised on the push side; the
// processing side never waits. Every set the block takes must be whole and each producer's sets in order.

#include "GroltPlugInRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kPushes = 20000;
// Sequence ranges of the two producers, well above the values' own sets from the reset sequence.
constexpr std::int32_t kFirstBase = 1000000;
constexpr std::int32_t kSecondBase = 2000000;

// Every field of the set is derived from its sequence, so a torn set shows in its meter poles.
GroltCoefficients stamped(std::int32_t sequence)
{
    GroltCoefficients set;
    set.sequence = sequence;
    set.averagePole = float(sequence);
    set.meanSquarePole = float(sequence) + 0.5f;
    set.peakDecay = -float(sequence);
    set.outputGain = 0.0f; // keep the audio silent whatever the poles do
    set.wet = 0.0f;
    return set;
}
}

TEST(ZvGrolt_PlugInConcurrency, TwoProducersNeverTearASetTheBlockTakes)
{
    grolttest::PlugInRig rig(1);
    rig.prepare(44100.0);
    ZvGrolt_PlugIn* plugIn = rig.plugIn;

    std::atomic<int> ready{0};
    std::atomic<bool> done{false};
    const auto producer = [&](std::int32_t base) {
        DspMessage message(0, sizeof(GroltCoefficients));
        ready.fetch_add(1);
        while (ready.load() < 3)
        {
        }
        for (std::int32_t i = 1; i <= kPushes; ++i)
        {
            const GroltCoefficients set = stamped(base + i);
            std::memcpy(message.getData(), &set, sizeof set);
            plugIn->receiveCoefficients(message);
        }
    };

    std::vector<float> input(32, 0.0f), output(32, 0.0f);
    float* in[1] = {input.data()};
    float* out[1] = {output.data()};
    int torn = 0, outOfOrder = 0, taken = 0;
    std::int32_t last[2] = {0, 0};
    std::thread audio([&] {
        ready.fetch_add(1);
        while (ready.load() < 3)
        {
        }
        // One more block after the producers ended, so a loaded machine still takes their last set.
        for (bool final = false; !final;)
        {
            final = done.load();
            plugIn->processReplacing({32, 1, 0, in}, {32, 1, 0, out});
            const Grolt<1, float>* state = plugIn->getMonoState();
            const std::int32_t sequence = state->coefficientSequence;
            if (sequence < kFirstBase)
                continue; // the values' set of the reset sequence
            ++taken;
            const GroltLevelMeter& meter = state->meters[0];
            if (meter.averagePole != float(sequence) || meter.meanSquarePole != float(sequence) + 0.5f ||
                meter.peakDecay != -float(sequence))
                ++torn;
            const int producerIndex = sequence >= kSecondBase ? 1 : 0;
            if (sequence < last[producerIndex])
                ++outOfOrder;
            last[producerIndex] = sequence;
        }
    });
    std::thread first(producer, kFirstBase);
    std::thread second(producer, kSecondBase);
    first.join();
    second.join();
    done.store(true);
    audio.join();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_GT(taken, 0);
}
