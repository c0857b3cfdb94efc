#include "displays/analyser/ZvAnalyserRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The audio side writes a counting sequence while the display copies; every copied sample is a value that was
// written (a whole word), and the copied index is always inside the ring.
TEST(AnalyserRingConcurrency, CopiesDuringWritesHoldWholeWords)
{
    ZvAnalyserRing ring(2);
    std::atomic<bool> stop{ false };
    std::thread audio([&] {
        std::vector<float> block(64);
        float next = 1.0f;
        while (!stop.load(std::memory_order_relaxed))
        {
            for (auto& s : block)
            {
                s = next;
                next = next >= 1000000.0f ? 1.0f : next + 1.0f;
            }
            ring.push(0, block.data(), 64);
            ring.push(1, block.data(), 64);
        }
    });
    std::vector<ZvAnalyserRingBlock> copy(2);
    for (int round = 0; round < 300; ++round)
    {
        ZvAnalyserRing::copyBlocks(ring.blocks(), copy.data(), 2);
        for (const auto& b : copy)
        {
            ASSERT_LT(b.writeIndex, ZvAnalyserRingBlock::kSamples);
            for (float s : b.samples)
                ASSERT_TRUE(s == 0.0f || (s >= 1.0f && s <= 1000000.0f && s == float(int(s))));
        }
    }
    stop = true;
    audio.join();
}
}
