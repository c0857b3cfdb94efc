/*
 * Compares the answers of four concurrent readers with those a single thread got beforehand. The
 * main thread loads the set through setProductId and records the expected results per parameter;
 * both must be finished before the threads start, since these then share the set and the
 * expectations without a lock. Differences are counted in an atomic and judged after the joins.
 */
#include "core/parameters/ZvParameterSet.h"

#include "core/product/ZvGrolt_ParameterTable.h"
#include "core/text/ZvTextUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

// A loaded set is read from the host's threads at once: lookups, conversions and texts must not write.
TEST(ParameterSetConcurrency, ReadersOnManyThreadsAgreeWithOneReader)
{
    Zv::ZvParameterSet set(groltParameterTables[1], groltParameterCounts[1], groltParameterGroups, 1,
                           groltMeterTables[1], groltMeterCounts[1], 0, 0);
    set.setManufacturerId(fourCC("ZVL "));
    set.setProductId(fourCC("GRT2"));
    const int count = set.getNumParameters();

    struct Expected { int index; double plain; double normalized; char text[32] = ""; };
    std::vector<Expected> expected(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Expected& e = expected[std::size_t(i)];
        e.index = set.getParameterIndex(set.getParameterId(i));
        e.plain = set.normalizedToValue(i, 0.37);
        e.normalized = set.valueToNormalized(i, set.getDefault(i));
        set.formatValueWithUnit(nullptr, i, e.plain, e.text, sizeof e.text);
    }

    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Holds each thread until all four have arrived, so their loops overlap. The latch
            // count must equal the number of threads, or they would wait forever.
            start.arrive_and_wait();
            for (int round = 0; round < 200; ++round)
                for (int i = 0; i < count; ++i)
                {
                    const Expected& e = expected[std::size_t(i)];
                    char text[32] = "";
                    set.formatValueWithUnit(nullptr, i, e.plain, text, sizeof text);
                    // Doubles are compared exactly on purpose: the same call with the same input
                    // must repeat to the last bit, so a tolerance would only hide interference.
                    if (set.getParameterIndex(set.getParameterId(i)) != e.index
                        || set.normalizedToValue(i, 0.37) != e.plain
                        || set.valueToNormalized(i, set.getDefault(i)) != e.normalized
                        || std::strcmp(text, e.text) != 0 || set.getMeterIndex(fourCC("ptch")) != 2)
                        mismatches.fetch_add(1, std::memory_order_relaxed);
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
