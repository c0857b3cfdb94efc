#include "core/product/Grolt.h"
#include "core/product/ZvCoefficientQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <semaphore>
#include <thread>
#include <vector>

namespace
{
using Queue = ZvCoefficientQueue<Grolt<1, float>::Coefficients, 5>;
constexpr int fieldCount = static_cast<int>(sizeof(GroltCoefficients) / sizeof(float));

// Every field carries the set's number, so a set mixed from two pushes shows.
GroltCoefficients stamped(int number)
{
    GroltCoefficients set;
    float* fields = reinterpret_cast<float*>(&set);
    for (int i = 0; i < fieldCount; ++i)
        fields[i] = static_cast<float>(number);
    set.sequence = number;
    return set;
}

// The number the set carries, or -1 when its fields disagree.
int numberOf(const GroltCoefficients& set)
{
    GroltCoefficients copy;
    std::memcpy(&copy, &set, sizeof copy);
    const float* fields = reinterpret_cast<const float*>(&copy);
    for (int i = 0; i < fieldCount; ++i)
        if (i != 5 && fields[i] != static_cast<float>(copy.sequence))
            return -1;
    return copy.sequence;
}

// The audio side never waits for the writer: when its take keeps losing the race it uses the set it used
// last, which before its first take is the default set the queue starts with.
bool isStartingDefault(const GroltCoefficients& set)
{
    const GroltCoefficients fresh{};
    return std::memcmp(&set, &fresh, sizeof fresh) == 0;
}
}

TEST(ZvCoefficientQueueConcurrency, NoSetIsTornAndOrderHolds)
{
    constexpr int total = 100000;
    Queue queue;
    queue.pushSet(stamped(1));
    std::latch start(2);

    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 2; i <= total; ++i)
            queue.pushSet(stamped(i));
    });

    start.arrive_and_wait();
    int last = 0, blocks = 0, torn = 0, disorder = 0, changedWhileInUse = 0;
    while (last != total)
    {
        const GroltCoefficients& set = queue.currentSet();
        const int number = numberOf(set);
        if (number < 0 && !(last == 0 && isStartingDefault(set)))
            ++torn;
        else if (number < last)
            ++disorder;
        // A block's worth of reading: the set must not change under the audio thread.
        for (int k = 0; k < 50; ++k)
            if (numberOf(set) != number)
                ++changedWhileInUse;
        if (number > 0)
            last = number;
        ++blocks;
    }
    writer.join();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(disorder, 0);
    EXPECT_EQ(changedWhileInUse, 0);
    EXPECT_GT(blocks, 0);
}

// The audio thread holds a set for its block while the writer fills the queue and keeps replacing the newest
// waiting set; afterwards the held set is intact and the waiting ones come in order.
TEST(ZvCoefficientQueueConcurrency, WriterRunningAheadNeverTouchesTheSetInUse)
{
    Queue queue;
    queue.pushSet(stamped(1));
    std::binary_semaphore taken(0), written(0);

    std::thread writer([&] {
        taken.acquire();
        for (int i = 2; i <= 40; ++i)
            queue.pushSet(stamped(i));
        written.release();
    });

    const GroltCoefficients& inUse = queue.currentSet();
    taken.release();
    written.acquire();
    writer.join();

    EXPECT_EQ(numberOf(inUse), 1);
    std::vector<int> next;
    for (int i = 0; i < 4; ++i)
        next.push_back(numberOf(queue.currentSet()));
    EXPECT_EQ(next, (std::vector<int>{2, 3, 40, 40}));
}

// Replacements of the newest set race with the blocks that take it: released together, every set taken is
// whole and the last one pushed always arrives.
TEST(ZvCoefficientQueueConcurrency, ReplacingTheNewestRacesWithTakingIt)
{
    for (int round = 0; round < 200; ++round)
    {
        Queue queue;
        for (int i = 1; i <= 3; ++i)
            queue.pushSet(stamped(i));
        std::latch go(2);
        constexpr int last = 300;

        std::thread writer([&] {
            go.arrive_and_wait();
            for (int i = 4; i <= last; ++i)
                queue.pushSet(stamped(i));
        });

        go.arrive_and_wait();
        int previous = 0;
        bool whole = true, ordered = true;
        while (previous != last)
        {
            const GroltCoefficients& set = queue.currentSet();
            const int number = numberOf(set);
            whole = whole && (number > 0 || (previous == 0 && isStartingDefault(set)));
            ordered = ordered && (number < 0 || number >= previous);
            previous = number > 0 ? number : previous;
        }
        writer.join();
        ASSERT_TRUE(whole) << "round " << round;
        ASSERT_TRUE(ordered) << "round " << round;
    }
}
