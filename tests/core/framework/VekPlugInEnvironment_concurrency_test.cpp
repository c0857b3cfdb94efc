/*
 * Checks that the environment's listener registry can be used from several threads. One test holds
 * a notice open inside a handler and shows that removeListener returns only once that notice has
 * ended, which is what lets an owner delete the handler right after. The other keeps notices
 * running while short-lived handlers come and go.
 */
#include "core/framework/VekParameterHandler.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "tests/core/NullFrameworkObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace
{
// Blocks inside its first parameterChanged until released, so a removal can be raced against it.
class GateHandler : public VekParameterHandler
{
public:
    using VekParameterHandler::VekParameterHandler;
    void parameterChanged(int, double, std::uint8_t) override
    {
        // The exchange returns the old value, so only the first call blocks. A second pass would
        // set the promise again, which throws.
        if (!entered.exchange(true))
        {
            inside.set_value();
            release.get_future().wait();
        }
        // Counted after the wait, so a count of 1 also proves that the held notice ran to its end.
        ++calls;
    }
    std::atomic<bool> entered { false };
    std::promise<void> inside;
    std::promise<void> release;
    std::atomic<int> calls { 0 };
};

TEST(VekPlugInEnvironmentConcurrency, RemovalWaitsForANoticeOnAnotherThread)
{
    VekPlugInEnvironment environment;
    hosttest::NullPlugIn plugIn;
    auto handler = std::make_unique<GateHandler>(&plugIn);
    environment.addListener(handler.get());

    std::thread offline([&] { environment.parameterChanged(&plugIn, 0, 1.0, 0); });
    // Without this wait the removal could come before the notice and there would be nothing to
    // wait for.
    handler->inside.get_future().wait();

    std::atomic<bool> removed { false };
    std::thread editor([&] {
        environment.removeListener(handler.get());
        removed = true;
    });
    // The removal cannot finish while the other thread is inside the handler.
    while (environment.getNumListeners(&plugIn) != 0)
        std::this_thread::yield();
    // The listener count has already dropped to 0 here, so the removal is under way but still held
    // by the open notice.
    EXPECT_FALSE(removed.load());
    handler->release.set_value();
    editor.join();
    offline.join();
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(handler->calls.load(), 1);
    handler.reset(); // safe now: no notice can reach it
    environment.parameterChanged(&plugIn, 0, 1.0, 0);
}

TEST(VekPlugInEnvironmentConcurrency, NoticesAndRegistrationsOnTwoThreads)
{
    VekPlugInEnvironment environment;
    hosttest::NullPlugIn plugIn;
    VekParameterHandler steady(&plugIn);
    environment.addListener(&steady);
    std::atomic<bool> stop { false };
    std::thread offline([&] {
        const std::int32_t indices[] = { 0, 1 };
        const double values[] = { 0.0, 1.0 };
        while (!stop)
            environment.parametersChanged(&plugIn, 2, indices, values, 0);
    });
    for (int i = 0; i < 2000; ++i)
    {
        auto transient = std::make_unique<VekParameterHandler>(&plugIn);
        environment.addListener(transient.get());
        environment.removeListener(transient.get());
    }
    // The thread must be joined before the arrays, handler and environment it uses go out of
    // scope.
    stop = true;
    offline.join();
    EXPECT_EQ(environment.getNumListeners(&plugIn), 1);
}
}
