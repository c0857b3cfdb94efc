/*
 * Runs the toolkit's message queue in bounded rounds and sleeps in poll between them until a
 * condition holds or time runs out.
 */
#include "tests/shells/gui/ToolkitPump.h"

#include <juce_core/juce_core.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace shellgui
{
void pumpPending()
{
    // The cap returns control to the caller's deadline even when handlers keep posting new
    // messages.
    for (int i = 0; i < 256 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

bool pumpUntil(const std::function<bool()>& done, int limitMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        pumpPending();
        if (done())
            return true;
        // Only waits: the toolkit's dispatch above decides what is ready and runs it.
        std::vector<pollfd> fds;
        // Read anew each round, since a dispatched callback may have added or removed descriptors.
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 10);
    }
    // One last look, so a limit of 0 still tests the condition once.
    return done();
}

}
