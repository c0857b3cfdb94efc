/*
 * Hands samples from one writing thread to a reading one without locks. push stores the samples
 * and then publishes the new write index; copyBlocks loads that index first and the samples after
 * it. window reads without atomics, so it is meant for such a copy, which it puts into time order.
 */
#include "displays/analyser/ZvAnalyserRing.h"

#include <algorithm>
#include <atomic>

ZvAnalyserRing::ZvAnalyserRing(int channels) : rings(static_cast<std::size_t>(std::max(1, channels))) {}

void ZvAnalyserRing::push(int channel, const float* samples, std::uint32_t count) noexcept
{
    if (channel < 0 || channel >= channelCount() || samples == nullptr)
        return;
    ZvAnalyserRingBlock& block = rings[static_cast<std::size_t>(channel)];
    std::atomic_ref<std::uint32_t> index(block.writeIndex);
    std::uint32_t i = index.load(std::memory_order_relaxed) % ZvAnalyserRingBlock::kSamples;
    for (std::uint32_t n = 0; n < count; ++n)
    {
        std::atomic_ref<float>(block.samples[i]).store(samples[n], std::memory_order_relaxed);
        if (++i == ZvAnalyserRingBlock::kSamples)
            i = 0;
    }
    // Release pairs with the acquire load in copyBlocks: a reader that sees this index also sees
    // the samples stored before it.
    index.store(i, std::memory_order_release);
}

void ZvAnalyserRing::copyBlocks(const ZvAnalyserRingBlock* source, ZvAnalyserRingBlock* destination,
                                int channels) noexcept
{
    if (source == nullptr || destination == nullptr)
        return;
    for (int c = 0; c < channels; ++c)
    {
        // The writer is the only one to change these words; reading them through atomic_ref keeps it so.
        auto& from = const_cast<ZvAnalyserRingBlock&>(source[c]);
        auto& to = destination[c];
        to.writeIndex = std::atomic_ref<std::uint32_t>(from.writeIndex).load(std::memory_order_acquire);
        for (std::uint32_t i = 0; i < ZvAnalyserRingBlock::kSamples; ++i)
            to.samples[i] = std::atomic_ref<float>(from.samples[i]).load(std::memory_order_relaxed);
    }
}

const float* ZvAnalyserRing::window(const ZvAnalyserRingBlock& block, float* scratch) noexcept
{
    constexpr std::uint32_t size = ZvAnalyserRingBlock::kSamples, count = ZvAnalyserRingBlock::kWindow;
    // With writeIndex 100 the window starts at 228, taking 1948 samples up to the array's end and
    // 100 from its front; with 2048 it starts at 0 and needs no gathering.
    const std::uint32_t start = (block.writeIndex % size + 128) % size;
    if (start == 0)
        return block.samples;
    const std::uint32_t first = std::min(size - start, count);
    std::copy_n(block.samples + start, first, scratch);
    std::copy_n(block.samples, count - first, scratch + first);
    return scratch;
}
