#include "shells/common/ZvModuleTicker.h"

#include "shells/common/ZvModuleMessageThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using Zv::ZvModuleMessageThread;
using Zv::ZvModuleTicker;

namespace
{
// An instance's timer: counts its ticks (under the UI lock, as the ticker calls it).
class Instance final : public juce::Timer
{
public:
    void timerCallback() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }
    int ticks = 0;
    std::function<void()> onTick;
};
}

// Every joined instance is ticked from the one timer, once per tick however often it joined; one that leaves
// from its own tick is called no more, and the others go on.
TEST(ZvModuleTicker, TicksEveryJoinedInstanceOncePerTick)
{
    ZvModuleMessageThread::acquire();
    std::mutex m;
    std::condition_variable ticked;
    Instance a, b, leaving;
    a.onTick = [&] { ticked.notify_all(); };
    leaving.onTick = [&] { ZvModuleTicker::leave(leaving); };
    ZvModuleTicker::join(a);
    ZvModuleTicker::join(b);
    ZvModuleTicker::join(b);
    ZvModuleTicker::join(leaving);
    {
        std::unique_lock<std::mutex> wait(m);
        ASSERT_TRUE(ticked.wait_for(wait, std::chrono::seconds(30), [&] {
            const ZvModuleMessageThread::ScopedUiLock lock;
            return a.ticks >= 3;
        }));
    }
    {
        const ZvModuleMessageThread::ScopedUiLock lock;
        EXPECT_EQ(b.ticks, a.ticks);
        EXPECT_EQ(leaving.ticks, 1);
        EXPECT_FALSE(ZvModuleTicker::isTicking(leaving));
        EXPECT_FALSE(a.isTimerRunning()) << "no instance has a timer of its own";
    }
    ZvModuleTicker::leave(a);
    ZvModuleTicker::leave(b);
    EXPECT_FALSE(ZvModuleTicker::isTicking(a));
    ZvModuleMessageThread::release();
}
