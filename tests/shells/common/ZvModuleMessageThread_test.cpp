/*
 * Drives the shared loop thread as its users would and checks from the test thread what happens on
 * it. Two users take the loop, a posted call and a timer each report back through a promise, and
 * the loop has to last until the second release. Futures carry the results across threads and are
 * waited on with a limit, so a loop that dispatches nothing fails the test and does not hang it.
 */
#include "shells/common/ZvModuleMessageThread.h"
#include "tests/support/ThreadCount.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dirent.h>

#include <chrono>
#include <future>
#include <thread>

using Zv::ZvModuleMessageThread;

namespace
{
// A timer that reports the thread it first ran on.
class OneShot final : public juce::Timer
{
public:
    void timerCallback() override
    {
        // Stopped before the promise is set: a second tick would set the same promise again, which
        // throws.
        stopTimer();
        ranOn.set_value({std::this_thread::get_id(), ZvModuleMessageThread::isLoopThread()});
    }
    std::promise<std::pair<std::thread::id, bool>> ranOn;
};
}

TEST(ZvModuleMessageThread, RunsPostedWorkAndTimersOnItsOwnThreadAndStopsWithTheLastUser)
{
    // Taken before the first acquire, so it is the count that both rounds have to come back to.
    const int before = zvtest::threadCount();
    // The second round shows that the loop can start afresh after a full stop.
    for (int round = 0; round < 2; ++round)
    {
        ZvModuleMessageThread::acquire();
        ZvModuleMessageThread::acquire();
        ASSERT_TRUE(ZvModuleMessageThread::isRunning());
        EXPECT_FALSE(ZvModuleMessageThread::isLoopThread());

        std::promise<bool> posted;
        ASSERT_TRUE(juce::MessageManager::callAsync([&] {
            posted.set_value(ZvModuleMessageThread::isLoopThread()
                             && juce::MessageManager::getInstance()->isThisTheMessageThread());
        }));
        auto postedResult = posted.get_future();
        ASSERT_EQ(postedResult.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(postedResult.get()) << "round " << round;

        {
            OneShot timer;
            auto ran = timer.ranOn.get_future();
            timer.startTimer(10);
            ASSERT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            const auto [id, onLoop] = ran.get();
            EXPECT_TRUE(onLoop) << "round " << round;
            EXPECT_NE(id, std::this_thread::get_id());
            // The loop must not dispatch while the timer object goes: host calls hold the same lock.
            ZvModuleMessageThread::ScopedUiLock lock;
            timer.stopTimer();
        }

        ZvModuleMessageThread::release();
        EXPECT_TRUE(ZvModuleMessageThread::isRunning()) << "one user is left";
        ZvModuleMessageThread::release();
        EXPECT_FALSE(ZvModuleMessageThread::isRunning());
        // The last release also deletes the JUCE message manager, so the next round's acquire has
        // to bring up a new one.
        EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ(zvtest::threadCountOnceExitsSettle(before), before)
            << "a thread is left running after round " << round;
    }
}

TEST(ZvModuleMessageThread, ShutdownStopsTheLoopWhateverTheCount)
{
    // Two users are counted here, so a single release would leave the loop running; shutdown has
    // to end it at once.
    ZvModuleMessageThread::acquire();
    ZvModuleMessageThread::acquire();
    ZvModuleMessageThread::shutdown();
    EXPECT_FALSE(ZvModuleMessageThread::isRunning());
    ZvModuleMessageThread::release(); // an unmatched release after shutdown is harmless
    EXPECT_FALSE(ZvModuleMessageThread::isRunning());
}
