#pragma once

// The rings an audio side fills for the analyser overlays, one block per channel, blocks back to back: the
// position of the next sample to be written, then the latest samples in a circle. Every 32-bit word is written
// and read as an atomic value, so a copy taken during a write holds only whole old or new words.

#include <cstdint>
#include <vector>

struct ZvAnalyserRingBlock
{
    static constexpr std::uint32_t kSamples = 2176;
    static constexpr std::uint32_t kWindow = 2048; // the samples a spectrum uses: the oldest 128 are left out

    std::uint32_t writeIndex = 0;
    float samples[kSamples] = {};
};
static_assert(sizeof(ZvAnalyserRingBlock) == 8708);

class ZvAnalyserRing
{
public:
    // Message thread: `channels` cleared blocks (at least one). Allocates.
    explicit ZvAnalyserRing(int channels);

    // Audio thread: appends `count` samples to a channel's ring; no allocation, no lock. Channels out of range
    // are ignored.
    void push(int channel, const float* samples, std::uint32_t count) noexcept;

    // Any thread: the blocks, for a display's source (they live as long as the ring).
    const ZvAnalyserRingBlock* blocks() const noexcept { return rings.data(); }
    int channelCount() const noexcept { return static_cast<int>(rings.size()); }

    // Message thread: copies `channels` consecutive blocks word by word with atomic loads; no lock.
    static void copyBlocks(const ZvAnalyserRingBlock* source, ZvAnalyserRingBlock* destination, int channels) noexcept;

    // Any thread: the 2048 samples from (write index + 128) mod 2176 onwards, wrapping; in place when that start
    // is 0, else gathered into `scratch` (kWindow floats).
    static const float* window(const ZvAnalyserRingBlock& block, float* scratch) noexcept;

private:
    std::vector<ZvAnalyserRingBlock> rings;
};
