#pragma once

// Normalized values that process() hands from the audio thread to the message thread: one slot per
// parameter index, a newer value replacing one not yet taken. Fixed size, no allocation, no lock.
//
// A value the plug-in moves itself reaches the host a moment later (at once for an edit, at the host's next
// read-back for a refresh); a block the host prepared before then hands back the value from before the change.
// For a while after the change, that value is the host's older one, not a new one of its own.

#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>

class ZvVst3ParameterMailbox
{
public:
    static constexpr int kSlots = 256;

    // How long after a change of the plug-in's own the host's older value may still come back.
    static constexpr std::int64_t kCatchUpMs = 500;

    ZvVst3ParameterMailbox()
    {
        for (auto& slot : slots)
            slot.store(kEmpty, std::memory_order_relaxed);
        for (auto& change : ownChanges)
        {
            change.before.store(0.0f, std::memory_order_relaxed);
            change.atMs.store(kNever, std::memory_order_relaxed);
        }
    }

    // Audio thread. False for an index outside the slots.
    bool post(int index, double normalized) noexcept
    {
        if (index < 0 || index >= kSlots)
            return false;
        slots[std::size_t(index)].store(std::bit_cast<std::uint64_t>(normalized), std::memory_order_relaxed);
        pending.store(true, std::memory_order_release);
        return true;
    }

    // Message thread: calls apply(index, normalized) for every value posted since the last drain.
    template <typename Apply> void drain(Apply&& apply)
    {
        if (!pending.exchange(false, std::memory_order_acq_rel))
            return;
        for (int i = 0; i < kSlots; ++i)
        {
            const std::uint64_t bits = slots[std::size_t(i)].exchange(kEmpty, std::memory_order_acquire);
            if (bits != kEmpty)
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

    // Any thread, real-time safe: the plug-in moved `index` itself, from `before` (normalized), at `nowMs`.
    void noteOwnChange(int index, double before, std::int64_t nowMs) noexcept
    {
        if (index < 0 || index >= kSlots)
            return;
        OwnChange& change = ownChanges[std::size_t(index)];
        change.before.store(float(before), std::memory_order_relaxed);
        change.atMs.store(nowMs, std::memory_order_release);
    }

    // Message thread: whether the host's `normalized` for `index` is the value from before a recent change of the
    // plug-in's own (compared in single precision, as hosts keep it).
    bool isOlderThanOwnChange(int index, double normalized, std::int64_t nowMs) const noexcept
    {
        if (index < 0 || index >= kSlots)
            return false;
        const OwnChange& change = ownChanges[std::size_t(index)];
        const std::int64_t at = change.atMs.load(std::memory_order_acquire);
        return at != kNever && nowMs - at <= kCatchUpMs
               && float(normalized) == change.before.load(std::memory_order_relaxed);
    }

private:
    // A NaN pattern: posted values are finite.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    static constexpr std::int64_t kNever = INT64_MIN;

    struct OwnChange
    {
        std::atomic<float> before;
        std::atomic<std::int64_t> atMs;
    };

    std::array<std::atomic<std::uint64_t>, kSlots> slots;
    std::array<OwnChange, kSlots> ownChanges;
    std::atomic<bool> pending{false};
};
