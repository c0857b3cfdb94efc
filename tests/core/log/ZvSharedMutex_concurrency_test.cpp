/*
 * Exercises a reader and writer lock with 36 reader slots, mostly from threads started for the
 * purpose, because a slot belongs to a thread until that thread ends or drops it. A slot reads 0
 * when free, 1 when registered but idle, and one more for each shared lock held. Steps orders the
 * threads where a test depends on who goes first, and ParkedReaders fills slots to force the
 * fallback in which a reader raises the writer's flag. Many checks show a fault by hanging, so a
 * stuck run counts as a failure too.
 */
#include "core/log/ZvSharedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
using Mutex = sf::contention_free_shared_mutex<36, false>;
using sf::ThreadRegistration;

// A step counter that threads wait on: the handshake that orders the threads of a test.
class Steps
{
public:
    // Stores the step as given, without keeping the highest, so a test must reach its steps in
    // rising order. A thread that waits late is still let through, since waitFor accepts the
    // current step or any later one.
    void reach(int step)
    {
        {
            std::lock_guard guard(lock);
            current = step;
        }
        changed.notify_all();
    }
    void waitFor(int step)
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return current >= step; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int current = 0;
};

// Threads that each register a slot with the mutex by reading once, then stay alive until let go.
class ParkedReaders
{
public:
    // When this returns, each thread has claimed its slot and stored the index. Release takes its
    // size from slots, which works because slots is declared first. The mutex must outlive this
    // object, whose threads give up their slots as they end.
    ParkedReaders(Mutex& mutex, int count) : slots(static_cast<std::size_t>(count), -1), release(slots.size(), false)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this, &mutex, i] {
                mutex.lockShared();
                mutex.unlockShared();
                std::unique_lock guard(lock);
                slots[static_cast<std::size_t>(i)] = mutex.registerThread(ThreadRegistration::lookUp, 0);
                ++arrived;
                changed.notify_all();
                // One condition variable serves both directions: the constructor waits for
                // arrivals and the readers for their release, so notify_all is needed and each
                // waiter checks its own condition.
                changed.wait(guard, [&] { return release[static_cast<std::size_t>(i)]; });
            });
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return arrived == count; });
    }

    // Also covers readers a test has already let go: letGo sets the flag again and skips the join
    // when the thread is no longer joinable.
    ~ParkedReaders()
    {
        for (std::size_t i = 0; i < threads.size(); ++i)
            letGo(i);
    }

    // Ends reader i and waits until its thread is gone.
    void letGo(std::size_t i)
    {
        {
            std::lock_guard guard(lock);
            release[i] = true;
        }
        changed.notify_all();
        if (threads[i].joinable())
            threads[i].join();
    }

    std::vector<int> slots;

private:
    // A vector<bool> packs its entries into shared words, so even different entries need the
    // common lock.
    std::vector<bool> release;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
};

TEST(ContentionFreeSharedMutex, SharedSideIsReentrantAndTheSlotStaysWithTheThreadUntilItEnds)
{
    Mutex mutex;
    int slot = -1;
    std::thread reader([&] {
        mutex.lockShared();
        mutex.lockShared();
        slot = mutex.registerThread(ThreadRegistration::lookUp, 0);
        ASSERT_GE(slot, 0);
        // 1 for the registration plus 2 for the nested shared locks. Releasing both brings the
        // slot back to 1, not 0, so the thread keeps it for its next read.
        EXPECT_EQ(mutex.slotValue(static_cast<std::size_t>(slot)), 3);
        EXPECT_EQ(mutex.registerThread(ThreadRegistration::remove, 0), -1) << "a reading slot cannot be dropped";
        mutex.unlockShared();
        mutex.unlockShared();
        EXPECT_EQ(mutex.slotValue(static_cast<std::size_t>(slot)), 1) << "idle but still registered";
        EXPECT_EQ(mutex.registerThread(ThreadRegistration::lookUp, 0), slot);
        EXPECT_FALSE(mutex.isFlagRaised());
    });
    reader.join();
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(mutex.slotValue(0), 0) << "thread end frees the slot";

    std::thread next([&] {
        std::shared_lock guard(mutex);
        EXPECT_EQ(mutex.registerThread(ThreadRegistration::lookUp, 0), 0) << "a freed slot is claimed again";
        EXPECT_EQ(mutex.slotValue(0), 2);
    });
    next.join();

    std::thread dropper([&] {
        mutex.lockShared();
        mutex.unlockShared();
        EXPECT_EQ(mutex.registerThread(ThreadRegistration::remove, 0), 0);
        EXPECT_EQ(mutex.slotValue(0), 0);
        EXPECT_EQ(mutex.registerThread(ThreadRegistration::lookUp, 0), -1);
    });
    dropper.join();
    EXPECT_EQ(mutex.slotValue(0), 0);
}

TEST(ContentionFreeSharedMutex, RegisteringAnIndexBeyondTheSlotsThrows)
{
    Mutex mutex;
    // Valid indexes are 0 to 35, so 36 is the first one beyond. -1 checks that a negative index is
    // refused as well, and the lookup afterwards that neither attempt left a registration behind.
    for (int index : { 36, -1 })
    {
        try
        {
            mutex.registerThread(ThreadRegistration::add, index);
            ADD_FAILURE() << "no exception for " << index;
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "invalid array<T, N> subscript");
        }
    }
    EXPECT_EQ(mutex.registerThread(ThreadRegistration::lookUp, 0), -1);
}

TEST(ContentionFreeSharedMutex, ExclusiveSideIsReentrantAndItsOwnerMayAlsoRead)
{
    Mutex mutex;
    std::thread writer([&] {
        mutex.lock();
        mutex.lock();
        // Two locks need two unlocks: the first leaves the flag raised, the last lowers it. In
        // between, the owner reads without waiting for its own flag and without lowering it.
        mutex.unlock();
        EXPECT_TRUE(mutex.isFlagRaised()) << "still held once";
        mutex.lockShared();
        mutex.unlockShared();
        EXPECT_TRUE(mutex.isFlagRaised());
        mutex.unlock();
        EXPECT_FALSE(mutex.isFlagRaised());
    });
    writer.join();

    std::thread reader([&] {
        std::shared_lock guard(mutex);
        EXPECT_GE(mutex.registerThread(ThreadRegistration::lookUp, 0), 0);
    });
    reader.join();
}

TEST(ContentionFreeSharedMutex, ThirtySeventhReaderReadsThroughTheFlagAndAWriterWaitsForIt)
{
    Mutex mutex;
    ParkedReaders parked(mutex, 36);
    EXPECT_EQ(std::set<int>(parked.slots.begin(), parked.slots.end()).size(), 36u);
    for (std::size_t i = 0; i < 36; ++i)
        EXPECT_EQ(mutex.slotValue(i), 1);

    Steps steps;
    std::atomic<bool> readerHolds { false };
    std::atomic<bool> writerSawReader { false };
    std::thread reader([&] {
        mutex.lockShared();
        // Set after the lock is taken and cleared before it is released, so a writer that sees
        // true inside its own lock has overlapped with the reader.
        readerHolds = true;
        EXPECT_EQ(mutex.registerThread(ThreadRegistration::lookUp, 0), -1) << "no slot left";
        EXPECT_TRUE(mutex.isFlagRaised()) << "the fallback holds the writer's flag";
        steps.reach(1);
        steps.waitFor(2);
        // The writer is on its way into lock(); give it every chance to get in wrongly.
        for (int i = 0; i < 100; ++i)
            std::this_thread::yield();
        readerHolds = false;
        mutex.unlockShared();
    });
    std::thread writer([&] {
        steps.waitFor(1);
        // Reached just before lock(), as a blocked writer could not report anything. The test
        // therefore cannot fail on a correct lock, whatever the timing; the reader's yields only
        // make a wrong entry likelier to be seen.
        steps.reach(2);
        mutex.lock();
        writerSawReader = readerHolds.load();
        mutex.unlock();
    });
    reader.join();
    writer.join();
    EXPECT_FALSE(writerSawReader.load()) << "the writer got in while the fallback reader held the lock";
    EXPECT_FALSE(mutex.isFlagRaised());
}

TEST(ContentionFreeSharedMutex, FallbackReaderReentersWhenASlotFreesMeanwhile)
{
    Mutex mutex;
    ParkedReaders parked(mutex, 36);
    Steps steps;
    std::thread reader([&] {
        mutex.lockShared();
        steps.reach(1);
        steps.waitFor(2);
        // A slot is free now; reading again must not wait for this thread's own flag.
        mutex.lockShared();
        mutex.unlockShared();
        // The inner unlock must not lower the flag that the outer shared lock still relies on;
        // only the last unlock does.
        EXPECT_TRUE(mutex.isFlagRaised());
        mutex.unlockShared();
        EXPECT_FALSE(mutex.isFlagRaised());
    });
    steps.waitFor(1);
    // letGo joins the thread, so the slot is already free when step 2 lets the reader go on.
    parked.letGo(0);
    steps.reach(2);
    reader.join();

    // A flag or count left over from the mixed reads would block this writer for good. The 35
    // readers still parked are idle and must not hold it up.
    std::thread writer([&] {
        mutex.lock();
        mutex.unlock();
    });
    writer.join();
}

TEST(ContentionFreeSharedMutex, WritersExcludeReadersAndEachOther)
{
    Mutex mutex;
    // Plain variables, so only the mutex keeps them consistent. A reader let in between the two
    // increments would see first one ahead of second, and writers overlapping could lose
    // increments from the final 40000.
    long first = 0;
    long second = 0;
    constexpr int rounds = 20000;
    std::atomic<int> writersDone { 0 };
    std::atomic<long> tornReads { 0 };
    std::atomic<long> reads { 0 };

    const auto write = [&] {
        for (int i = 0; i < rounds; ++i)
        {
            std::unique_lock guard(mutex);
            ++first;
            ++second;
        }
        ++writersDone;
    };
    const auto read = [&] {
        // The loop body runs before the test, so reads ends above 0 even if both writers finish
        // first. The nested shared lock is taken while writers may be waiting, and must not wait
        // behind them.
        do
        {
            mutex.lockShared();
            if (first != second)
                ++tornReads;
            mutex.lockShared();
            if (first != second)
                ++tornReads;
            mutex.unlockShared();
            mutex.unlockShared();
            ++reads;
        } while (writersDone.load() < 2);
    };
    std::vector<std::thread> threads;
    threads.emplace_back(read);
    threads.emplace_back(read);
    threads.emplace_back(write);
    threads.emplace_back(write);
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(first, 2 * rounds);
    EXPECT_EQ(second, 2 * rounds);
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

TEST(ContentionFreeSharedMutex, AMutexBuiltWhereAnotherDiedGetsFreshRegistrations)
{
    // Raw storage lets the second mutex be built at exactly the address of the first. The
    // destructor has to be called by hand for both.
    alignas(Mutex) unsigned char storage[sizeof(Mutex)];
    Mutex* mutex = new (storage) Mutex();
    Steps steps;
    std::thread reader([&] {
        mutex->lockShared();
        mutex->unlockShared();
        EXPECT_EQ(mutex->registerThread(ThreadRegistration::lookUp, 0), 0);
        steps.reach(1);
        steps.waitFor(2);
        // Same address, new mutex: the old registration must not stand in for a claimed slot.
        EXPECT_EQ(mutex->registerThread(ThreadRegistration::lookUp, 0), -1);
        mutex->lockShared();
        EXPECT_EQ(mutex->slotValue(0), 2) << "the reader must hold a slot of the new mutex";
        mutex->unlockShared();
        EXPECT_EQ(mutex->slotValue(0), 1);
    });
    steps.waitFor(1);
    // The reader is held at step 2 while the mutex is destroyed and rebuilt, so it touches neither
    // the object nor the pointer in between. Its thread stays alive, and with it whatever it
    // remembers about the old mutex.
    mutex->~Mutex();
    mutex = new (storage) Mutex();
    steps.reach(2);
    reader.join();
    EXPECT_EQ(mutex->slotValue(0), 0);
    mutex->~Mutex();
}
}
