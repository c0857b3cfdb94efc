/*
 * Puts the VST3 loop thread through a full life twice: two users acquire it, a posted call and a
 * timer must both land on its thread, and the second release must end it. The test thread learns
 * of each result through a promise and a timed wait, so a stalled loop shows as a failure. A
 * separate test ends the loop by shutdown while users are still counted.
 */
#include "shells/common/ZvVst3MessageThread.h"
#include "tests/support/ThreadCount.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dirent.h>

#include <chrono>
#include <future>
#include <thread>

using Zv::Vst3::ZvVst3MessageThread;

namespace
{
// A timer that reports the thread it first ran on.
class OneShot final : public juce::Timer
{
public:
    void timerCallback() override
    {
        // The timer would otherwise fire again after 10 ms and set a promise that already has its
        // value, which throws.
        stopTimer();
        ranOn.set_value({std::this_thread::get_id(), ZvVst3MessageThread::isLoopThread()});
    }
    std::promise<std::pair<std::thread::id, bool>> ranOn;
};
}

TEST(ZvVst3MessageThread, RunsPostedWorkAndTimersOnItsOwnThreadAndStopsWithTheLastUser)
{
    // Counted while no loop exists yet; each round is measured against this number, so a thread
    // left by the first round also shows in the second.
    const int before = zvtest::threadCount();
    for (int round = 0; round < 2; ++round)
    {
        ZvVst3MessageThread::acquire();
        ZvVst3MessageThread::acquire();
        ASSERT_TRUE(ZvVst3MessageThread::isRunning());
        EXPECT_FALSE(ZvVst3MessageThread::isLoopThread());

        std::promise<bool> posted;
        ASSERT_TRUE(juce::MessageManager::callAsync([&] {
            // Both views must agree: the class's own idea of its loop thread and JUCE's idea of
            // the message thread.
            posted.set_value(ZvVst3MessageThread::isLoopThread()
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
            ZvVst3MessageThread::ScopedUiLock lock;
            timer.stopTimer();
        }

        ZvVst3MessageThread::release();
        // The first of two releases must change nothing for the user that is left.
        EXPECT_TRUE(ZvVst3MessageThread::isRunning()) << "one user is left";
        ZvVst3MessageThread::release();
        EXPECT_FALSE(ZvVst3MessageThread::isRunning());
        // JUCE's message manager must be gone too, or the second round would start with the old
        // one.
        EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ(zvtest::threadCountOnceExitsSettle(before), before)
            << "a thread is left running after round " << round;
    }
}

TEST(ZvVst3MessageThread, ShutdownStopsTheLoopWhateverTheCount)
{
    // Acquired twice so that the count is above one when shutdown comes.
    ZvVst3MessageThread::acquire();
    ZvVst3MessageThread::acquire();
    ZvVst3MessageThread::shutdown();
    EXPECT_FALSE(ZvVst3MessageThread::isRunning());
    ZvVst3MessageThread::release(); // an unmatched release after shutdown is harmless
    EXPECT_FALSE(ZvVst3MessageThread::isRunning());
}
