#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>

// A reader-writer lock for many short shared sections. Each reading thread owns one slot of a small
// array, so taking the shared side touches only that thread's own cache line; a writer raises one flag
// and waits until no slot reads. Threads beyond the slot count read through the writer's flag instead.
//
// Thread contract: every operation may be called from any thread; lock/lockShared spin, so neither
// belongs on the audio thread. Rules the callers keep: a thread holding the shared side through a slot
// must not take the exclusive side (it would wait for its own slot).
namespace sf
{
// One reader slot, alone on its cache line. 0 free; 1 owned by an idle thread; n >= 2 owned by a
// thread holding the shared side n - 1 times; negative once the mutex is gone.
struct cont_free_flag_t
{
    alignas(64) std::atomic<std::int32_t> value { 0 };
};
static_assert(sizeof(cont_free_flag_t) == 64);

// The operations of the per-thread slot registration.
enum class ThreadRegistration
{
    lookUp,     // the calling thread's slot index for this mutex, or -1
    add,        // record a claimed slot index for the calling thread
    remove      // drop the registration while the slot is idle; the index, or -1
};

namespace detail
{
// The calling thread's registrations, one map per thread for all mutexes. A registration keeps the
// mutex's slot array alive and gives its slot back (counter - 1) when the thread ends.
int lookUpThreadSlot(const void* mutex, const void* slots);
void addThreadSlot(const void* mutex, const void* slots, int index, std::shared_ptr<cont_free_flag_t> slot);
int removeThreadSlot(const void* mutex, const void* slots);
// False once the calling thread's map has been destroyed (late in thread exit).
bool threadSlotsUsable();

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}

// The second parameter only completes the type's spelling; it selects nothing.
template <std::size_t SlotCount = 36, bool Reserved = false>
class contention_free_shared_mutex
{
public:
    using SlotArray = std::array<cont_free_flag_t, SlotCount>;
    static constexpr std::size_t slotCount = SlotCount;

    contention_free_shared_mutex() : readerSlots(std::make_shared<SlotArray>()) {}

    // Marks every slot as gone; threads still registered drop their registration the next time they
    // register with any mutex, or when they end.
    ~contention_free_shared_mutex()
    {
        for (auto& slot : *readerSlots)
            slot.value.store(-1);
    }

    contention_free_shared_mutex(const contention_free_shared_mutex&) = delete;
    contention_free_shared_mutex& operator=(const contention_free_shared_mutex&) = delete;

    // Exclusive side, re-entrant for the owner.
    void lock()
    {
        const auto self = std::this_thread::get_id();
        if (exclusiveOwner.load() != self)
        {
            acquireFlag(1000000);
            exclusiveOwner.store(self);
            for (auto& slot : *readerSlots)
                while (slot.value.load() > 1)
                    detail::cpuRelax();
        }
        ++exclusiveDepth;
    }

    void unlock()
    {
        if (--exclusiveDepth == 0)
        {
            exclusiveOwner.store(std::thread::id());
            exclusiveFlag.store(false);
        }
    }

    // Shared side, re-entrant for the reader. The owner of the flag (a writer, or a reader that had no
    // slot) counts further shared acquisitions on the flag: waiting for its own flag would never end.
    void lockShared()
    {
        if (exclusiveOwner.load() == std::this_thread::get_id())
        {
            ++exclusiveDepth;
            return;
        }
        int index = registerThread(ThreadRegistration::lookUp, 0);
        if (index < 0)
            index = claimSlot();
        if (index < 0)
        {
            lockWithoutSlot();
            return;
        }

        auto& counter = (*readerSlots)[static_cast<std::size_t>(index)].value;
        const std::int32_t c = counter.load(std::memory_order_relaxed);
        if (c > 1)
        {
            counter.store(c + 1, std::memory_order_release);
            return;
        }
        counter.exchange(c + 1);
        while (exclusiveFlag.load())
        {
            counter.exchange(c);
            for (unsigned checks = 0; exclusiveFlag.load(); ++checks)
            {
                if (checks % 100000 == 0)
                    std::this_thread::yield();
                else
                    detail::cpuRelax();
            }
            counter.exchange(c + 1);
        }
    }

    void unlockShared()
    {
        if (exclusiveOwner.load() == std::this_thread::get_id())
        {
            unlock();
            return;
        }
        const int index = registerThread(ThreadRegistration::lookUp, 0);
        if (index >= 0)
            (*readerSlots)[static_cast<std::size_t>(index)].value.fetch_sub(1, std::memory_order_release);
        else
            unlock();
    }

    // Spellings for std::shared_lock.
    void lock_shared() { lockShared(); }
    void unlock_shared() { unlockShared(); }

    // The per-thread registration service. add throws std::out_of_range for an index beyond the slots.
    int registerThread(ThreadRegistration operation, int index)
    {
        switch (operation)
        {
            case ThreadRegistration::lookUp:
                return detail::lookUpThreadSlot(this, readerSlots.get());
            case ThreadRegistration::add:
            {
                if (index < 0 || static_cast<std::size_t>(index) >= SlotCount)
                    throw std::out_of_range("invalid array<T, N> subscript");
                std::shared_ptr<cont_free_flag_t> slot(readerSlots, &(*readerSlots)[static_cast<std::size_t>(index)]);
                detail::addThreadSlot(this, readerSlots.get(), index, std::move(slot));
                return index;
            }
            case ThreadRegistration::remove:
                return detail::removeThreadSlot(this, readerSlots.get());
        }
        return -1;
    }

    // Diagnostics: a slot's counter, and whether the writer's flag is raised.
    std::int32_t slotValue(std::size_t index) const { return (*readerSlots).at(index).value.load(); }
    bool isFlagRaised() const { return exclusiveFlag.load(); }

private:
    void acquireFlag(unsigned yieldEvery)
    {
        bool expected = false;
        for (unsigned failures = 1; !exclusiveFlag.compare_exchange_weak(expected, true); ++failures)
        {
            expected = false;
            if (failures % yieldEvery == 0)
                std::this_thread::yield();
            else
                detail::cpuRelax();
        }
    }

    // Claims the first free slot for the calling thread; -1 when every slot is taken.
    int claimSlot()
    {
        if (readerSlots.use_count() > static_cast<long>(SlotCount) || !detail::threadSlotsUsable())
            return -1;
        for (std::size_t i = 0; i < SlotCount; ++i)
        {
            auto& counter = (*readerSlots)[i].value;
            std::int32_t expected = 0;
            if (counter.compare_exchange_strong(expected, 1))
            {
                try
                {
                    registerThread(ThreadRegistration::add, static_cast<int>(i));
                }
                catch (...)
                {
                    counter.store(0);
                    return -1;
                }
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // A reader without a slot keeps out writers and new readers by holding the flag.
    void lockWithoutSlot()
    {
        if (exclusiveOwner.load() != std::this_thread::get_id())
        {
            acquireFlag(100000);
            exclusiveOwner.store(std::this_thread::get_id());
        }
        ++exclusiveDepth;
    }

    std::atomic<bool> exclusiveFlag { false };
    std::shared_ptr<SlotArray> readerSlots;
    int exclusiveDepth = 0;
    std::atomic<std::thread::id> exclusiveOwner {};
};
}
