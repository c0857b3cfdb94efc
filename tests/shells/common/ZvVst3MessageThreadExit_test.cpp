// A host that ends the process on the module's loop thread (from a callback the loop made, or from a fatal X
// error handler) ends with its own status: the loop's exit path does not join the thread it runs on.
#include "shells/common/ZvVst3MessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <future>

using Zv::Vst3::ZvVst3MessageThread;

TEST(ZvVst3MessageThreadDeathTest, AnExitOnTheLoopThreadEndsTheProcessWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZvVst3MessageThread::acquire();
            std::promise<void> never;
            juce::MessageManager::callAsync([] { std::exit(3); });
            if (never.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::timeout)
            {
                std::fputs("the loop never ran the posted exit\n", stderr);
                std::_Exit(99);
            }
        },
        testing::ExitedWithCode(3), "");
}
