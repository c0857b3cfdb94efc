#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace juce
{
// The toolkit's Linux queue pump (juce_linux_Messaging.cpp); its own plug-in message thread uses it the same way.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace zvtest
{
// A thread of the test's own that is the toolkit's message thread and runs its message loop until the object
// goes. It takes over an existing message manager or creates one; one it created it deletes at the end, which
// drops (and deletes) whatever is still queued. Use from one test thread; never from the message thread itself
// except through call.
class MessageThread
{
public:
    MessageThread() : createdManager(juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        loop = std::thread([this, &ready] {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            ready.set_value();
            while (!stopRequested)
                juce::dispatchNextMessageOnSystemQueue(false);
        });
        started.wait();
    }

    ~MessageThread()
    {
        // The pump blocks until it has dispatched something: the stop request is that something.
        if (!juce::MessageManager::callAsync([this] { stopRequested = true; }))
        {
            std::fputs("MessageThread: cannot post to the message queue\n", stderr);
            std::abort();
        }
        loop.join();
        if (createdManager)
            juce::MessageManager::deleteInstance();
    }

    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    std::thread::id id() const { return loop.get_id(); }

    // Runs f on the message thread through the queue and returns its result (or rethrows its exception).
    template <typename F>
    std::invoke_result_t<F&> call(F f)
    {
        std::packaged_task<std::invoke_result_t<F&>()> task(std::move(f));
        auto result = task.get_future();
        if (!juce::MessageManager::callAsync([&task] { task(); }))
        {
            std::fputs("MessageThread: cannot post to the message queue\n", stderr);
            std::abort();
        }
        return result.get();
    }

    // Returns when everything queued before this call has been delivered.
    void drain()
    {
        call([] {});
    }

private:
    const bool createdManager;
    bool stopRequested = false; // message thread only
    std::thread loop;
};
}
