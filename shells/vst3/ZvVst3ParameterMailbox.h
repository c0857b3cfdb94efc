#pragma once

// Normalized values that process() hands from the audio thread to the message thread: one slot per
// parameter index, a newer value replacing one not yet taken. Fixed size, no allocation, no lock.
//
// Every index has a version: the number of changes the message side made to it (the plug-in's own changes, the
// host's setParamNormalized, a host state) and whether the host has still to hear of the newest change of the
// plug-in's own. The host hears of an edit at once; of a refresh (kParamValuesChanged) when it reads the value
// back. Until then a value it sends is one it held from before the change, not a new one: it is refused, but only
// for the few blocks a host prepares ahead (kEchoBlocks), counted from the change: a host that ignores the refresh
// never reads back, and its automation must not stay unheard. A value is posted with the version it was taken
// under; one whose version is no longer the index's when the message thread takes it is older than a change made
// there since, and is dropped.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

class ZvVst3ParameterMailbox
{
public:
    static constexpr int kSlots = 256;

    // Blocks after a change of the plug-in's own in which a host may still hand back a value it held before it.
    static constexpr std::uint64_t kEchoBlocks = 8;

    ZvVst3ParameterMailbox()
    {
        for (auto& slot : slots)
            slot.store(kEmpty, std::memory_order_relaxed);
        for (auto& version : postedVersions)
            version.store(0, std::memory_order_relaxed);
        for (auto& version : versions)
            version.store(0, std::memory_order_relaxed);
        for (auto& block : unheardSince)
            block.store(0, std::memory_order_relaxed);
    }

    // Audio thread, at the start of every block.
    void noteBlock() noexcept { blocks.store(blocks.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Audio thread: the version a value the host sends for `index` now is taken under; false when the index is
    // outside the slots or the host has not yet heard of the plug-in's newest change of it.
    bool acceptingVersion(int index, std::uint32_t& version) const noexcept
    {
        if (index < 0 || index >= kSlots)
            return false;
        const std::uint32_t word = versions[std::size_t(index)].load(std::memory_order_acquire);
        version = word >> 1;
        return (word & kUnheard) == 0
               || blocks.load(std::memory_order_acquire) - unheardSince[std::size_t(index)].load(
                      std::memory_order_acquire) > kEchoBlocks;
    }

    // Any thread: whether no change of the message side was made to `index` since `version`.
    bool isCurrent(int index, std::uint32_t version) const noexcept
    {
        return index >= 0 && index < kSlots
               && versions[std::size_t(index)].load(std::memory_order_acquire) >> 1 == (version & kCountMask);
    }

    // Audio thread. False for an index outside the slots.
    bool post(int index, double normalized, std::uint32_t version) noexcept
    {
        if (index < 0 || index >= kSlots)
            return false;
        postedVersions[std::size_t(index)].store(version, std::memory_order_relaxed);
        slots[std::size_t(index)].store(std::bit_cast<std::uint64_t>(normalized), std::memory_order_release);
        pending.store(true, std::memory_order_release);
        return true;
    }

    // Message thread: calls apply(index, normalized) for every value posted since the last drain whose version is
    // still the index's.
    template <typename Apply> void drain(Apply&& apply)
    {
        if (!pending.exchange(false, std::memory_order_acq_rel))
            return;
        for (int i = 0; i < kSlots; ++i)
        {
            const std::uint64_t bits = slots[std::size_t(i)].exchange(kEmpty, std::memory_order_acq_rel);
            // Read after the value: a version newer than the value's only belongs to a value that is still to come.
            if (bits != kEmpty && isCurrent(i, postedVersions[std::size_t(i)].load(std::memory_order_acquire)))
                apply(i, std::bit_cast<double>(bits));
        }
    }

    // Message thread: forgets the value not yet taken for one index.
    void discard(int index)
    {
        if (index >= 0 && index < kSlots)
            slots[std::size_t(index)].store(kEmpty, std::memory_order_relaxed);
    }

    // Message thread: forgets every value not yet taken.
    void clear() { drain([](int, double) {}); }

    // Message thread (one at a time): the plug-in moved `index` itself; the host hears of it later.
    void noteOwnChange(int index) noexcept
    {
        if (index >= 0 && index < kSlots)
            unheardSince[std::size_t(index)].store(blocks.load(std::memory_order_acquire), std::memory_order_release);
        bump(index, kUnheard);
    }

    // Message thread: a change of `index` the host knows of (its own, or an edit told at once).
    void noteChange(int index) noexcept { bump(index, 0); }

    // Message thread: the host was told of `index`, or read it back.
    void noteHeard(int index) noexcept
    {
        if (index >= 0 && index < kSlots)
            versions[std::size_t(index)].fetch_and(~kUnheard, std::memory_order_acq_rel);
    }

private:
    // A NaN pattern: posted values are finite.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    static constexpr std::uint32_t kUnheard = 1;
    static constexpr std::uint32_t kCountMask = ~std::uint32_t(0) >> 1;

    void bump(int index, std::uint32_t flags) noexcept
    {
        if (index < 0 || index >= kSlots)
            return;
        std::atomic<std::uint32_t>& version = versions[std::size_t(index)];
        const std::uint32_t count = (version.load(std::memory_order_relaxed) >> 1) + 1;
        version.store((count << 1) | flags, std::memory_order_release);
    }

    std::array<std::atomic<std::uint64_t>, kSlots> slots;
    std::array<std::atomic<std::uint32_t>, kSlots> postedVersions;
    // The change count shifted left by one, the low bit kUnheard.
    std::array<std::atomic<std::uint32_t>, kSlots> versions;
    // The block count at each index's newest own change.
    std::array<std::atomic<std::uint64_t>, kSlots> unheardSince;
    std::atomic<std::uint64_t> blocks{0};
    std::atomic<bool> pending{false};
};
