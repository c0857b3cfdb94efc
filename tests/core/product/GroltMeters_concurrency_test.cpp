/*
 * Keeps an audio thread processing 256-sample stereo blocks on one shared state while the main
 * thread plays the editor. In 200 rounds the main thread raises the request counter, waits until
 * the acknowledge counter matches it, and reads the published snapshot and then the live meters,
 * clearing them on every fiftieth round.
 */
#include "core/product/Grolt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// The editor reads meters (live copy, or the AAX request/acknowledge snapshot) and clears them while the
// audio thread runs blocks; under ThreadSanitizer this also proves the accesses do not race.
TEST(GroltMetersConcurrency, EditorReadsAndClearsWhileBlocksRun)
{
    GroltCoefficients set;
    computeGroltCoefficients(set, GroltParameters{});
    // Any number other than the fresh state's -1 makes the first block take the meter poles from
    // this set.
    set.sequence = 1;
    Grolt<2, float> state{};
    std::atomic<bool> stop{false};

    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float phase = 0.0f;
        while (!stop.load(std::memory_order_acquire))
        {
            for (std::size_t i = 0; i < left.size(); ++i, phase += 0.05f)
            {
                left[i] = 0.5f * std::sin(phase);
                right[i] = 0.25f * std::sin(phase);
            }
            const float* in[2] = {left.data(), right.data()};
            float* out[2] = {left.data(), right.data()};
            Grolt<2, float>::process(state, in, out, set, 256);
        }
    });

    auto requestCounter = std::atomic_ref<std::int32_t>(state.meterRequest);
    auto acknowledgeCounter = std::atomic_ref<std::int32_t>(state.meterAcknowledge);
    for (int request = 1; request <= 200; ++request)
    {
        requestCounter.store(request, std::memory_order_release);
        while (acknowledgeCounter.load(std::memory_order_acquire) != request)
            std::this_thread::yield();
        // The snapshot can be read with plain loads here, because the block writes it only while a
        // request is unanswered and the next request is not yet made.
        for (float v : state.meterSnapshot)
            ASSERT_TRUE(std::isfinite(v));
        // Index 6 is the peak of the first channel.
        EXPECT_LE(state.meterSnapshot[6], 1.0f);

        float live[Grolt<2, float>::meterValueCount];
        GroltState::copyMeterValues(state, live);
        for (float v : live)
            ASSERT_TRUE(std::isfinite(v));
        if (request % 50 == 0)
            GroltState::clearMeters(state);
    }
    stop.store(true, std::memory_order_release);
    audio.join();
}
