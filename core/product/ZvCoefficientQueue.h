#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The hand-over of coefficient sets from the thread that flushes parameters to the audio thread.
// Exactly one thread pushes and exactly one thread takes; neither locks, allocates or waits.
class ZvCoefficientQueueInterface
{
public:
    virtual ~ZvCoefficientQueueInterface() = default;

    // The set for the next block: the oldest waiting one, or the last one taken when none waits. The pointer
    // stays valid and unchanged until the next call. Thread: audio.
    virtual const void* current() noexcept = 0;

    // Copies coefficientSize() bytes in. With the queue full, replaces the newest waiting set.
    // Thread: the one that flushes parameters (one thread only).
    virtual void push(const void* set) noexcept = 0;

    // Drops what waits: the next current() returns the newest pushed set. Thread: audio (before a block), or
    // message with processing stopped.
    virtual void sync() noexcept = 0;

    // Size in bytes of one set. Thread: any.
    virtual int coefficientSize() const noexcept = 0;
};

// A ring of SlotCount sets. At most SlotCount - 2 wait unread (3 for 5 slots): one slot holds the set the audio
// thread took last, which the writer never touches, and one stays free so that a push always has a slot to
// fill. Both indices live in one atomic word: the audio thread takes a set with one compare-and-swap, and a
// push that replaces the newest waiting set first withdraws it, so the audio thread can never take a set
// that is being rewritten.
template <typename Set, int SlotCount>
class ZvCoefficientQueue final : public ZvCoefficientQueueInterface
{
    static_assert(std::is_trivially_copyable_v<Set>);
    static_assert(SlotCount >= 3);

public:
    static constexpr int maxWaiting = SlotCount - 2;

    // Every slot holds a value-initialised Set (the default set); current() returns one until a push.
    ZvCoefficientQueue() noexcept
    {
        for (auto& slot : slots)
            slot = Set{};
    }

    // Thread: audio.
    const Set& currentSet() noexcept
    {
        Indices seen = indices.load(std::memory_order_acquire);
        // The exchange fails only when a push moved the write index meanwhile; a push changes it at most
        // twice, so a few tries suffice and the audio thread never spins on the writer.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            if (waiting(seen) == 0)
                break;
            const Indices taken{next(seen.read), seen.write};
            if (indices.compare_exchange_strong(seen, taken, std::memory_order_acq_rel, std::memory_order_acquire))
                return slots[seen.read];
        }
        return slots[previous(seen.read)];
    }

    // Thread: the pushing thread.
    void pushSet(const Set& set) noexcept
    {
        Indices seen = indices.load(std::memory_order_acquire);
        for (;;)
        {
            if (waiting(seen) < maxWaiting)
            {
                // The slot at the write index is neither waiting nor the one last taken.
                slots[seen.write] = set;
                publish(next(seen.write));
                return;
            }
            // Full: withdraw the newest waiting set, rewrite it, publish it again. If the audio thread took a
            // set meanwhile, the exchange fails and the push finds a free slot instead.
            const Indices withdrawn{seen.read, previous(seen.write)};
            if (indices.compare_exchange_weak(seen, withdrawn, std::memory_order_acquire, std::memory_order_acquire))
            {
                slots[withdrawn.write] = set;
                publish(seen.write);
                return;
            }
        }
    }

    const void* current() noexcept override { return &currentSet(); }
    void push(const void* set) noexcept override
    {
        Set copy;
        std::memcpy(&copy, set, sizeof(Set));
        pushSet(copy);
    }
    void sync() noexcept override
    {
        Indices seen = indices.load(std::memory_order_acquire);
        while (!indices.compare_exchange_weak(seen, Indices{seen.write, seen.write}, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
        {
        }
    }
    int coefficientSize() const noexcept override { return static_cast<int>(sizeof(Set)); }

    // Number of sets waiting unread. Thread: any (a snapshot).
    int waitingCount() const noexcept { return waiting(indices.load(std::memory_order_acquire)); }

private:
    struct Indices
    {
        std::int32_t read;  // slot that the audio thread takes next
        std::int32_t write; // slot that the next push fills
    };
    static_assert(std::atomic<Indices>::is_always_lock_free);

    static int next(int index) noexcept { return index + 1 == SlotCount ? 0 : index + 1; }
    static int previous(int index) noexcept { return index == 0 ? SlotCount - 1 : index - 1; }
    static int waiting(Indices at) noexcept { return (at.write - at.read + SlotCount) % SlotCount; }

    // Makes the slot before `write` visible, keeping whatever read index the audio thread has reached.
    void publish(std::int32_t write) noexcept
    {
        Indices seen = indices.load(std::memory_order_relaxed);
        while (!indices.compare_exchange_weak(seen, Indices{seen.read, write}, std::memory_order_release,
                                              std::memory_order_relaxed))
        {
        }
    }

    std::atomic<Indices> indices{Indices{0, 0}};
    Set slots[SlotCount];
};
