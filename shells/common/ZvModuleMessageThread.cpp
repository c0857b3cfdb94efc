#include "shells/common/ZvModuleMessageThread.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace juce
{
// The toolkit's Linux queue pump (juce_linux_Messaging.cpp), as its own plug-in message thread uses it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Zv
{
namespace
{
std::recursive_mutex& uiMutex()
{
    static std::recursive_mutex m;
    return m;
}

// The toolkit's function-local statics that the loop's thread and its stop use: made before the loop, they are
// destroyed after it at process exit (static destructors run in the reverse order of their making).
void makeToolkitStatics()
{
    struct Registered : juce::DeletedAtShutdown
    {
    };
    delete new Registered();
}

struct Loop
{
    // The UI lock outlives the loop, whose thread may still use it while the loop stops at process exit.
    Loop()
    {
        uiMutex();
        makeToolkitStatics();
    }
    ~Loop() { stopAtExit(); }
    void stopAtExit();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    std::mutex m;
    int users = 0;
    int hostLoops = 0;
    std::thread thread;
    std::atomic<bool> finalStop{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<std::thread::id> loopId{};
    bool createdManager = false;
    int starts = 0;
};

// Built on the first use: the unload's finaliser does not make the loop.
std::atomic<Loop*> madeLoop{nullptr};

Loop& loop()
{
    static Loop l;
    madeLoop.store(&l);
    return l;
}

std::atomic<bool (*)()> queuedEventsHandler{nullptr};
std::atomic<void (*)()> beforeHelpersGo{nullptr};
std::atomic<void (*)()> unloadRelease{nullptr};
// Set by the exit handler: the process ends (or the module's unload has already run its finaliser).
std::atomic<bool> exitHandlerRan{false};

// A host that exits with instances still open (no release, no module exit) ends here, with the thread
// running: it stops and is joined; the toolkit's objects are left to the process's end (static destructors
// run meanwhile, so the thread deletes none of them). An exit called on the loop thread itself (a host's
// callback, a host's fatal error handler) cannot join it: it lets it go.
void Loop::stopAtExit()
{
    if (!thread.joinable())
        return;
    finalStop.store(false);
    stopRequested.store(true);
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

// Waits, without the UI lock, until one of the toolkit's descriptors is readable or 20 ms have passed.
void waitForEvents()
{
    std::vector<pollfd> fds;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        fds.push_back({fd, POLLIN, 0});
    if (fds.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    else
        ::poll(fds.data(), fds.size(), 20);
}

// The toolkit's process-wide helpers go; what of ours still uses them (a thread of its own) stops first.
void deleteToolkitHelpers()
{
    if (void (*stop)() = beforeHelpersGo.load())
        stop();
    juce::DeletedAtShutdown::deleteAll();
}

void run(Loop& l, std::promise<void>& ready)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    l.loopId.store(std::this_thread::get_id());
    ready.set_value();
    while (!l.stopRequested.load())
    {
        bool dispatched = false;
        {
            // A host call in progress keeps the loop waiting; trying keeps a stop request from deadlocking
            // against a host thread that holds the lock.
            std::unique_lock<std::recursive_mutex> guard(uiMutex(), std::try_to_lock);
            if (!guard.owns_lock())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            for (int i = 0; i < 64 && !l.stopRequested.load(); ++i)
            {
                if (!juce::dispatchNextMessageOnSystemQueue(true))
                    break;
                dispatched = true;
            }
            // What a round trip left queued wakes no descriptor.
            if (!l.stopRequested.load() && ZvModuleMessageThread::dispatchQueuedEvents())
                dispatched = true;
        }
        if (!dispatched)
            waitForEvents();
    }
    // The toolkit's process-wide helpers (the timer thread among them) go while this is still the
    // message thread.
    if (l.createdManager && l.finalStop.load())
        deleteToolkitHelpers();
}

void startLocked(Loop& l)
{
    if (l.thread.joinable())
        return;
    // A stop of an earlier thread may have been final: this one's is not unless its own stop says so.
    l.finalStop.store(false);
    l.stopRequested.store(false);
    std::promise<void> ready;
    auto started = ready.get_future();
    l.thread = std::thread([&l, &ready] { run(l, ready); });
    started.wait();
}

// `final`: the module has no user left, so the toolkit's objects go too.
void stopLocked(Loop& l, bool final)
{
    if (l.thread.joinable())
    {
        l.finalStop.store(final);
        l.stopRequested.store(true);
        // Wakes the pump's wait.
        juce::MessageManager::callAsync([] {});
        l.thread.join();
        l.loopId.store(std::thread::id{});
    }
    else if (final && l.createdManager)
        deleteToolkitHelpers();
    if (final && l.createdManager)
    {
        juce::MessageManager::deleteInstance();
        l.createdManager = false;
    }
}
}

void ZvModuleMessageThread::acquire()
{
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.m);
    if (l.users++ > 0)
        return;
    // At the first two starts of a load (ZvModuleLifetime.h): at process exit the loop stops before the static
    // destructors of what was made before the module's first user, and of what that first lifetime made. No
    // lock: an exit on the loop thread while a host thread stops the loop under the lock would wait for itself.
    if (++l.starts <= 2)
    {
        std::atexit([] {
            exitHandlerRan.store(true);
            loop().stopAtExit();
        });
    }
    l.createdManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    if (l.hostLoops > 0)
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    else
        startLocked(l);
}

void ZvModuleMessageThread::release()
{
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.m);
    if (l.users > 0 && --l.users == 0)
        stopLocked(l, true);
}

void ZvModuleMessageThread::shutdown()
{
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.m);
    const bool hadUsers = l.users > 0;
    l.users = 0;
    l.hostLoops = 0;
    if (hadUsers || l.thread.joinable())
        stopLocked(l, true);
}

void ZvModuleMessageThread::hostLoopAttached()
{
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.m);
    if (l.hostLoops++ == 0)
    {
        stopLocked(l, false);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
}

void ZvModuleMessageThread::hostLoopDetached()
{
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.m);
    if (l.hostLoops > 0 && --l.hostLoops == 0 && l.users > 0)
        startLocked(l);
}

bool ZvModuleMessageThread::isRunning()
{
    Loop& l = loop();
    std::lock_guard<std::mutex> guard(l.m);
    return l.thread.joinable();
}

bool ZvModuleMessageThread::isLoopThread() { return loop().loopId.load() == std::this_thread::get_id(); }

void ZvModuleMessageThread::setQueuedEventsHandler(bool (*handler)()) { queuedEventsHandler.store(handler); }

void ZvModuleMessageThread::setBeforeToolkitHelpersGo(void (*stop)()) { beforeHelpersGo.store(stop); }

void ZvModuleMessageThread::setUnloadRelease(void (*release)()) { unloadRelease.store(release); }

// The module's own finaliser (step 6 in ZvModuleLifetime.h): a module unloaded while it still has users ends here
// with everything alive. At process exit it comes after the exit handler above, which has stopped the loop.
__attribute__((destructor)) static void stopAtUnload()
{
    Loop* const made = madeLoop.load();
    if (made == nullptr || exitHandlerRan.load())
        return;
    Loop& l = *made;
    std::lock_guard<std::mutex> guard(l.m);
    if (l.users == 0 && !l.thread.joinable())
        return;
    stopLocked(l, false);
    if (l.createdManager)
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    if (void (*release)() = unloadRelease.load())
    {
        std::lock_guard<std::recursive_mutex> ui(uiMutex());
        release();
    }
    l.users = 0;
    l.hostLoops = 0;
    stopLocked(l, true);
}

bool ZvModuleMessageThread::dispatchQueuedEvents()
{
    bool (*handler)() = queuedEventsHandler.load();
    return handler != nullptr && handler();
}

ZvModuleMessageThread::ScopedUiLock::ScopedUiLock() : lock(uiMutex()) {}

ZvModuleMessageThread::ScopedUiLock::~ScopedUiLock() = default;
}
