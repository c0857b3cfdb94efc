#pragma once

#include "core/messaging/ZvPortableMessage.h"
#include "editor/update/ZvVersionCheckRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// One version-check request of an update-check widget, on a thread of its own ("Zv Update Check"). The thread
// belongs to a process-wide pool, not to its widget: a widget that goes away revokes its lifetime and the
// request finishes on its own (its answer is dropped). The pool joins every request at module exit, after
// telling each to stop; nothing is ever killed.
class ZvUpdateCheckThread final : private juce::Thread
{
public:
    // Message thread, on the answer: the "updateURL" of an answer whose "updateAvailable" is true.
    using AnswerHandler = std::function<void(const juce::String& updateAddress)>;

    // Message thread: starts the request; `handler` runs on the message thread while `receiver` is alive.
    static void launch(const ZvVersionCheckTransport& transport, std::string body,
                       ZvPortableMessageLifetime::Token receiver, AnswerHandler handler);
    // Message thread: the requests still running (tests).
    static int getNumRunning();
    // Any thread but the message thread (tests): returns when every running request has ended by itself.
    static void waitForAll();
    // Module exit: ends and joins every request (registered as a module release on first launch).
    static void releaseAll();

    ~ZvUpdateCheckThread() override;

private:
    ZvUpdateCheckThread(const ZvVersionCheckTransport& transport, std::string body,
                        ZvPortableMessageLifetime::Token receiver, AnswerHandler handler);
    void run() override;

    ZvVersionCheckTransport transport;
    std::string body;
    ZvPortableMessageLifetime::Token receiver;
    AnswerHandler handler;
    std::atomic<bool> abortRequest{ false };
};
