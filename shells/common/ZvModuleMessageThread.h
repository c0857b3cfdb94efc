#pragma once

// The module's own toolkit message loop, shared by the VST3 and the VST2 shell. A Linux host pumps nothing of ours on
// its UI thread, so while no host run loop serves us, a thread of the module runs the toolkit's loop (timers, posted
// messages, MIDI deliveries). When it starts and stops among the module's other pieces: ZvModuleLifetime.h. It opens
// no display connection, so creating instances while a host scans stays cheap.
//
// Host calls on the user-interface side and the loop's dispatches are serialised by one lock: host-facing
// operations (not process) hold a ScopedUiLock for their duration; the loop holds it while it dispatches.

#include <mutex>

namespace Zv
{
class ZvModuleMessageThread
{
public:
    // Host's UI thread: one more user; the first starts the loop and waits until the message manager exists.
    static void acquire();
    // Host's UI thread: one user less; the last stops the loop (and deletes the message manager it made).
    static void release();
    // Module exit: stops the loop whatever the count says.
    static void shutdown();
    // Host's UI thread: a host run loop serves the toolkit from now on (ZvVst3HostRunLoop); the module's own
    // thread stops while at least one is attached and starts again after the last one leaves (when the
    // module still has users).
    static void hostLoopAttached();
    static void hostLoopDetached();
    // Whether the loop thread runs, and whether the caller is that thread.
    static bool isRunning();
    static bool isLoopThread();

    // Events a library has read from its descriptor already (Xlib's queue, filled by a round trip outside
    // the descriptor's callback) leave the descriptor idle: `handler` runs them and says whether there were
    // any. The loop calls it after each dispatch and before it waits; null removes it. Any thread.
    static void setQueuedEventsHandler(bool (*handler)());
    // The loop's thread or a host run loop, under the UI lock: runs the handler; false without one.
    static bool dispatchQueuedEvents();
    // `stop` runs before the toolkit's process-wide helpers go (the module has no user left): a thread of
    // ours that uses them ends there. Null removes it. Any thread.
    static void setBeforeToolkitHelpersGo(void (*stop)());
    // `release` frees the module's objects when the module is unloaded with users left (no close, no module
    // exit): it runs on the unloading thread, under the UI lock, after the loop stopped and before the toolkit
    // goes. Null removes it. Any thread.
    static void setUnloadRelease(void (*release)());

    // Held by host-facing operations on the UI side; recursive, so nested host calls are fine.
    class ScopedUiLock
    {
    public:
        ScopedUiLock();
        ~ScopedUiLock();
        ScopedUiLock(const ScopedUiLock&) = delete;
        ScopedUiLock& operator=(const ScopedUiLock&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> lock;
    };
};
}
