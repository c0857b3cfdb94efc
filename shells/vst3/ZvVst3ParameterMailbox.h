#pragma once

// Normalized values that process() hands from the audio thread to the message thread: one slot per
// parameter index, a newer value replacing one not yet taken. Fixed size, no allocation, no lock.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

class ZvVst3ParameterMailbox
{
public:
    static constexpr int kSlots = 256;

    ZvVst3ParameterMailbox()
    {
        for (auto& slot : slots)
            slot.store(kEmpty, std::memory_order_relaxed);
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

private:
    // A NaN pattern: posted values are finite.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);

    std::array<std::atomic<std::uint64_t>, kSlots> slots;
    std::atomic<bool> pending{false};
};
