/*
 * Draws ids from ZvGenericPreset::makeNewUID on four threads at once and checks that each thread's
 * ids strictly increase, that no id occurs twice across the threads, and that none has a kUIDFlag
 * bit set.
 */
#include "presets/record/ZvGenericPreset.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(GenericPresetUIDConcurrency, IdsFromManyThreadsAreUniqueAndIncreasingPerThread)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    std::vector<std::vector<uint64_t>> ids(kThreads);
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ids[t].reserve(kPerThread);
            ++ready;
            // Holds each thread until all four have counted in, so the draws overlap instead of
            // running one thread after another.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(ZvGenericPreset::makeNewUID());
        });
    for (auto& t : threads)
        t.join();

    std::vector<uint64_t> all;
    for (const auto& own : ids)
    {
        EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
        // is_sorted accepts equal neighbours; this check makes the order strict.
        EXPECT_EQ(own.end(), std::adjacent_find(own.begin(), own.end()));
        all.insert(all.end(), own.begin(), own.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    for (const uint64_t id : all)
        ASSERT_NE(0u, id & ZvGenericPreset::kUIDFlag);
}
