/*
 * Queues raw MIDI bytes from a test and plays them to whichever callback has that input open, so
 * the code under test sees real cross-thread timing. The test side pushes into a shared state
 * block, a worker takes one message at a time and looks up the callback, and the test can block
 * until the queue has run dry. The state block is held by shared pointer, so the test, the worker
 * and the open inputs can each outlive the backend object. Where both locks are needed, the
 * delivery lock is taken before the state lock.
 */
#pragma once

// A MIDI device backend for tests: named inputs whose messages are delivered on a thread of the backend's own,
// as the driver does. Closing an input waits until its callback is not running.

#include "presets/midi/ZvMidiInputManager.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class ScriptedMidiBackend final : public IZvMidiDeviceBackend
{
public:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::pair<std::string, juce::MidiMessage>> queue;
        std::map<std::string, juce::MidiInputCallback*> open;
        // Held from the callback lookup to the end of the callback, so whoever owns it knows that
        // no callback is running.
        std::mutex delivering;
        bool stop = false;
        // Covers the gap between a message leaving the queue and its callback returning, when an
        // empty queue alone would look finished.
        bool busy = false;
        int opened = 0;
    };

    explicit ScriptedMidiBackend(std::vector<std::string> names, std::shared_ptr<Shared> shared)
        : names(std::move(names)), shared(std::move(shared))
    {
        // The lambda keeps its own pointer to the state and never touches the backend. It needs
        // this->shared because the constructor parameter of the same name has been moved from.
        worker = std::thread([s = this->shared] {
            std::unique_lock<std::mutex> lock(s->mutex);
            for (;;)
            {
                s->changed.wait(lock, [&] { return s->stop || !s->queue.empty(); });
                if (s->queue.empty())
                    return;
                auto [id, message] = std::move(s->queue.front());
                s->queue.pop_front();
                s->busy = true;
                lock.unlock();
                {
                    std::lock_guard<std::mutex> delivering(s->delivering);
                    juce::MidiInputCallback* callback = nullptr;
                    {
                        // Looked up after the delivery lock is held, so an input closed in the
                        // meantime is not found and its message is dropped. The state lock is
                        // released before the callback, which lets senders go on queueing.
                        std::lock_guard<std::mutex> look(s->mutex);
                        auto found = s->open.find(id);
                        callback = found == s->open.end() ? nullptr : found->second;
                    }
                    if (callback != nullptr)
                        callback->handleIncomingMidiMessage(nullptr, message);
                }
                lock.lock();
                s->busy = false;
                s->changed.notify_all();
            }
        });
    }
    ~ScriptedMidiBackend() override
    {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->stop = true;
            shared->queue.clear();
        }
        shared->changed.notify_all();
        worker.join();
    }

    std::vector<ZvMidiDeviceInfo> listInputs() override
    {
        std::vector<ZvMidiDeviceInfo> list;
        for (const auto& n : names)
            list.push_back({"id:" + n, n});
        return list;
    }
    std::vector<std::string> listOutputNames() override { return {}; }
    std::unique_ptr<IZvMidiDeviceInput> openInput(const std::string& identifier,
                                                 juce::MidiInputCallback* callback) override
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->open[identifier] = callback;
        ++shared->opened;
        return std::make_unique<Input>(shared, identifier);
    }

private:
    class Input final : public IZvMidiDeviceInput
    {
    public:
        Input(std::shared_ptr<Shared> s, std::string id) : shared(std::move(s)), id(std::move(id)) {}
        ~Input() override
        {
            // Must not run inside this backend's own callback, because the worker already holds
            // this lock there.
            std::lock_guard<std::mutex> delivering(shared->delivering);
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->open.erase(id);
        }
        void start() override {}

    private:
        std::shared_ptr<Shared> shared;
        std::string id;
    };

    std::vector<std::string> names;
    std::shared_ptr<Shared> shared;
    std::thread worker;
};

// Feeds the scripted inputs and waits for their delivery.
struct ScriptedMidi
{
    explicit ScriptedMidi(std::vector<std::string> names = {"Keys", "Pads"})
    {
        ZvMidiInputManager::setBackend(std::make_unique<ScriptedMidiBackend>(std::move(names), shared));
    }
    ~ScriptedMidi() { ZvMidiInputManager::setBackend(nullptr); }
    void send(const std::string& input, std::vector<std::uint8_t> bytes)
    {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->queue.emplace_back("id:" + input, juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size())));
        }
        shared->changed.notify_all();
    }
    void waitDelivered()
    {
        // Covers the callbacks only; work they post to another thread may still be pending.
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->queue.empty() && !shared->busy; });
    }
    std::shared_ptr<ScriptedMidiBackend::Shared> shared = std::make_shared<ScriptedMidiBackend::Shared>();
};
