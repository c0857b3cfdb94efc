#pragma once

// The hand-off between the scan's thread and the message thread. The message thread starts a scan, takes its
// list and ends it; the scan's thread only fills `result` and clears `running` under the mutex. The manager's
// list itself is touched on the message thread alone.

#include "presets/library/ZvPresetFileIndex.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The scan on a thread of its own and the list it hands over.
struct ZvGenericPresetManager::Background
{
    mutable std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    std::atomic<bool> cancel{ false };
    // Under the mutex.
    bool running = false;
    // Run once more after this pass.
    bool again = false;
    // A command changed the library during this pass: its list is not handed over.
    bool stale = false;
    std::unique_ptr<Library> result;
};
