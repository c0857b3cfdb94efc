// A host that ends the process on the module's loop thread (from a callback the loop made, or from a fatal X
// error handler) ends with its own status: the loop's exit path does not join the thread it runs on.
#include "shells/common/ZvModuleMessageThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <future>

using Zv::ZvModuleMessageThread;

TEST(ZvModuleMessageThreadDeathTest, AnExitOnTheLoopThreadEndsTheProcessWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZvModuleMessageThread::acquire();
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
