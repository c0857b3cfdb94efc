#pragma once

#include "core/messaging/ZvPortableMessage.h"
#include "editor/update/IZvPluginCheckForUpdateServiceClient.h"
#include "editor/update/ZvVersionCheckRequest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <string>

// Asks the version-check service once per process whether a newer version exists and keeps the answer for the
// view header and the logo call-out. The request runs on a thread of its own ("Zv Update Check") with
// timeouts; the answer reaches the client on the message thread, after "ZvPluginUpdateOverride.json" in the
// home folder may have replaced parts of it. No request is made while the endpoint setting is empty or the
// check is turned off (ZvUpdateCheckSettings). The thread is never killed: the destructor (toolkit shutdown or
// module exit, whichever comes first) ends the request and joins it.
class ZvPluginCheckForUpdateService final : public juce::DeletedAtShutdown, private juce::Thread
{
public:
    // Message thread: the one service, created on first call; a client is passed to requestUpdateCheck.
    static ZvPluginCheckForUpdateService* getInstance(IZvPluginCheckForUpdateServiceClient* client);
    // Message thread: the service when it exists, else null; creates nothing.
    static ZvPluginCheckForUpdateService* getInstanceWithoutCreating();
    // Message thread: while one lives, editors being made (ahead of an open, never shown) ask for no check.
    class ScopedNoRequests
    {
    public:
        ScopedNoRequests();
        ~ScopedNoRequests();
        ScopedNoRequests(const ScopedNoRequests&) = delete;
        ScopedNoRequests& operator=(const ScopedNoRequests&) = delete;
    };
    // Message thread: when the service exists and `client` is its client, it forgets the client.
    static void removeClient(IZvPluginCheckForUpdateServiceClient* client);

    // Message thread: ends a running request (without waiting for the network) and joins its thread.
    ~ZvPluginCheckForUpdateService() override;

    // Message thread: remembers the client; replays a delivered answer at once, or starts the one request.
    void requestUpdateCheck(IZvPluginCheckForUpdateServiceClient* client);
    // Message thread: applies the override file and tells the client (nothing without a client).
    void applyOverrideAndNotify();

    // Message thread: the kept answer; empty or false until one has been received.
    bool isUpdateAvailable() const;
    juce::String getUpdateVersion() const;
    juce::URL getUpdateURL() const;
    juce::URL getUpdateReleaseNotesURL() const;
    juce::URL getCurrentReleaseNotesURL() const;
    juce::URL getTipsAndTricksURL() const;
    bool hasCurrentReleaseNotes() const;
    bool hasTipsAndTricks() const;

    // Any thread: true once the request thread was started (never cleared), or an answer is stored.
    bool isInFlight() const { return inFlight.load(std::memory_order_acquire); }
    bool hasAnswer() const { return answerReceived.load(std::memory_order_acquire); }
    // Any thread but the message thread (tests): returns when the request thread has ended.
    void waitForRequestToEnd() { waitForThreadToExit(-1); }

private:
    ZvPluginCheckForUpdateService();
    void run() override;
    bool answered() const { return answerReceived.load(std::memory_order_acquire); }

    ZvVersionCheckTransport transport;   // message thread, before the thread starts
    std::string requestBody;             // the same
    IZvPluginCheckForUpdateServiceClient* client = nullptr;
    std::atomic<bool> inFlight{ false };
    std::atomic<bool> delivered{ false };
    std::atomic<bool> abortRequest{ false };
    bool updateAvailable = false;
    juce::String updateVersion;
    juce::String updateURL;
    juce::String updateReleaseNotesURL;
    juce::String currentReleaseNotesURL;
    std::atomic<bool> answerReceived{ false };
    juce::String tipsAndTricksURL;
    ZvPortableMessageLifetime lifetime;
};
