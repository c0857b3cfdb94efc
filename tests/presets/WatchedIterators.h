#pragma once

// Directory iterators for the background scan's tests: they list through the system's iterator, record the threads
// that list, and can hold the scan when it opens a folder whose name ends in `holdAt` until released.

#include "presets/ZvGenericPresetManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace presettest
{
// Lists through the system's iterator; records the threads that list, and can hold the scan when it opens a
// folder whose name ends in `holdAt` until released.
struct WatchedIterators
{
    static constexpr auto kHoldLimit = std::chrono::seconds(120);

    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    std::string holdAt;
    bool held = false, released = false;
    std::atomic<bool> managerGone{ false };
    std::atomic<bool> calledAfterManagerWent{ false };

    ZvGenericPresetManager::IteratorFactory factory()
    {
        return [this] {
            struct Watched final : ZvDirectoryIterator
            {
                explicit Watched(WatchedIterators& w) : owner(w) {}
                void open(const std::string& path) override
                {
                    owner.opened(path);
                    inner.open(path);
                }
                bool next() override
                {
                    owner.calledAfterManagerWent = owner.calledAfterManagerWent || owner.managerGone;
                    return inner.next();
                }
                void getCurrent(std::string& name, bool& isDirectory) override { inner.getCurrent(name, isDirectory); }
                WatchedIterators& owner;
                PortableDirectoryIterator inner;
            };
            return std::unique_ptr<ZvDirectoryIterator>(std::make_unique<Watched>(*this));
        };
    }
    void opened(const std::string& path)
    {
        calledAfterManagerWent = calledAfterManagerWent || managerGone;
        std::unique_lock<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        if (holdAt.empty() || path.size() < holdAt.size() || path.compare(path.size() - holdAt.size(), holdAt.size(), holdAt) != 0 || held)
            return;
        held = true;
        changed.notify_all();
        changed.wait_for(lock, kHoldLimit, [this] { return released; });
    }
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kHoldLimit, [this] { return held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};
}
