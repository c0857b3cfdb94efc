/*
 * Runs the update check on a worker thread and tells one client at a time when the answer is
 * known. getInstance creates the shared service and passes the client to requestUpdateCheck, which
 * fills transport and requestBody before it starts the thread. run sends the request, stores the
 * parsed reply and queues applyOverrideAndNotify, which merges an optional file from the user's
 * home directory over the reply and calls the client. Once an answer has been delivered, a new
 * client is told at once, without another request.
 */
#include "editor/update/ZvPluginCheckForUpdateService.h"

#include "core/framework/ZvModuleConstants.h"
#include "editor/update/ZvUpdateCheckForm.h"
#include "editor/update/ZvUpdateCheckSettings.h"
#include "editor/update/ZvVersionCheckAnswer.h"
#include "presets/record/ZvGenericPreset.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
std::atomic<ZvPluginCheckForUpdateService*> instance{ nullptr };
// A count rather than a flag, so that ScopedNoRequests objects can nest: requests resume when the
// last one is gone.
int noRequests = 0;

// Harmless when the service is already gone, since deleting a null pointer does nothing.
void releaseService()
{
    delete ZvPluginCheckForUpdateService::getInstanceWithoutCreating();
}

juce::URL toURL(const juce::String& address)
{
    return address.isEmpty() ? juce::URL() : juce::URL(address);
}

// The text of a regular file of at most cap bytes; nothing for a FIFO, a device or a larger file, and
// nothing waits on them.
std::optional<std::string> readOverrideFile(const std::filesystem::path& path, std::size_t cap)
{
    std::FILE* file = ZvGenericPreset::openRegularFile(path);
    if (file == nullptr)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    bool whole = false;
    // Reads until a short block marks the end. Going one block past the cap is enough to know that
    // the file is too large, and whole then stays false. A file that ends exactly on a block
    // boundary is closed by a following read of 0 bytes.
    while (text.size() <= cap)
    {
        const std::size_t n = std::fread(buffer, 1, sizeof(buffer), file);
        text.append(buffer, n);
        if (n < sizeof(buffer))
        {
            whole = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (!whole || text.size() > cap)
        return std::nullopt;
    return text;
}
}

ZvPluginCheckForUpdateService* ZvPluginCheckForUpdateService::getInstance(IZvPluginCheckForUpdateServiceClient* c)
{
    ZvPluginCheckForUpdateService* service = instance.load(std::memory_order_acquire);
    if (service == nullptr)
    {
        // The check and the store are separate steps, so creation relies on its callers sharing
        // one thread. The release store lets an acquiring reader see a fully constructed service.
        service = new ZvPluginCheckForUpdateService();
        instance.store(service, std::memory_order_release);
        registerModuleRelease(&releaseService);
    }
    // When the answer has already been delivered, the client's updateCheckFinished runs inside
    // this call, before the caller has the returned pointer.
    if (c != nullptr && noRequests == 0)
        service->requestUpdateCheck(c);
    return service;
}

ZvPluginCheckForUpdateService::ScopedNoRequests::ScopedNoRequests() { ++noRequests; }

ZvPluginCheckForUpdateService::ScopedNoRequests::~ScopedNoRequests() { --noRequests; }

ZvPluginCheckForUpdateService* ZvPluginCheckForUpdateService::getInstanceWithoutCreating()
{
    return instance.load(std::memory_order_acquire);
}

void ZvPluginCheckForUpdateService::removeClient(IZvPluginCheckForUpdateServiceClient* c)
{
    // Only the current client can remove itself; a client that has been replaced leaves its
    // successor in place.
    if (ZvPluginCheckForUpdateService* service = getInstanceWithoutCreating(); service && service->client == c)
        service->requestUpdateCheck(nullptr);
}

ZvPluginCheckForUpdateService::ZvPluginCheckForUpdateService() : juce::Thread("Zv Update Check") {}

ZvPluginCheckForUpdateService::~ZvPluginCheckForUpdateService()
{
    lifetime.revoke();
    abortRequest.store(true, std::memory_order_release);
    signalThreadShouldExit();
    // The request polls the abort flag: this join is short, and the thread is never killed.
    stopThread(-1);
    // The pointer is cleared only after the thread has ended, and only if it still names this
    // object.
    ZvPluginCheckForUpdateService* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

void ZvPluginCheckForUpdateService::requestUpdateCheck(IZvPluginCheckForUpdateServiceClient* c)
{
    // Set before any early return, so the newest client takes over a request that is already
    // running.
    client = c;
    if (delivered.load(std::memory_order_acquire))
    {
        applyOverrideAndNotify();
        return;
    }
    if (inFlight.load(std::memory_order_acquire) || client == nullptr)
        return;
    // The worker reads transport and requestBody without a lock, so they are written only while no
    // request is in flight, before the thread starts.
    transport = ZvUpdateCheckSettings::currentTransport();
    if (transport.endpoint.empty())
        return; // turned off or unset: no request, no thread
    const ZvUpdateCheckInfo& info = client->getUpdateCheckInfo();
    // The client's record is read here on the calling thread; the worker sees only the encoded
    // text and never touches the client.
    requestBody = encodeFormBody(
        ZvUpdateCheckForm::serviceFields(info, ZvUpdateCheckForm::currentHostText(), formatPlatformName()));
    if (inFlight.exchange(true, std::memory_order_acq_rel))
        return;
    if (!startThread())
        juce::Logger::writeToLog("Update check: cannot start its thread");
}

void ZvPluginCheckForUpdateService::run()
{
    const auto reply = postVersionCheck(transport, requestBody, abortRequest);
    // Without a reply, or with one that does not parse, nothing is posted: the client is not
    // called and the override file is not read.
    if (!reply || threadShouldExit())
        return;
    // The reply goes to standard output for diagnosis, its first 4 KiB at most.
    std::fwrite(reply->data(), 1, std::min<std::size_t>(reply->size(), 4096), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    const auto answer = ZvVersionCheckAnswer::parse(*reply);
    if (!answer)
        return;
    // A reply that does not say whether there is an update counts as no update, and its version
    // and update links are then not stored.
    updateAvailable = answer->updateAvailable.value_or(false);
    if (updateAvailable)
    {
        updateVersion = answer->updateVersion;
        updateURL = answer->updateURL;
        updateReleaseNotesURL = answer->updateReleaseNotesURL;
    }
    currentReleaseNotesURL = answer->currentReleaseNotesURL;
    tipsAndTricksURL = answer->tipsAndTricksURL;
    // Stored after the plain fields above, so that a thread which sees the flag with acquire order
    // also sees their values.
    answerReceived.store(true, std::memory_order_release);
    // The message carries a token of lifetime, which the destructor revokes before anything else.
    postPortableMessage(new ZvAsyncPortableLambdaMessage(lifetime.token(), [this] { applyOverrideAndNotify(); }));
}

void ZvPluginCheckForUpdateService::applyOverrideAndNotify()
{
    if (client == nullptr)
        return;
    delivered.store(true, std::memory_order_release);
    const juce::File file =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("ZvPluginUpdateOverride.json");
    // The same cap as a reply: a larger file is not read.
    if (const auto overrideText = readOverrideFile(file.getFullPathName().toStdString(), transport.maxReplyBytes))
    {
        if (const auto o = ZvVersionCheckAnswer::parse(*overrideText))
        {
            if (o->updateAvailable)
                updateAvailable = *o->updateAvailable;
            // Empty values leave the reply's text as it is, so an override naming only a version
            // changes only the version; it cannot blank a link. The merge goes into the members
            // themselves and is repeated for each client notified.
            auto replace = [](juce::String& member, const juce::String& value) {
                if (value.isNotEmpty())
                    member = value;
            };
            replace(updateVersion, o->updateVersion);
            replace(updateURL, o->updateURL);
            replace(updateReleaseNotesURL, o->updateReleaseNotesURL);
            replace(currentReleaseNotesURL, o->currentReleaseNotesURL);
            replace(tipsAndTricksURL, o->tipsAndTricksURL);
        }
    }
    client->updateCheckFinished(*this);
}

// Like the getters below, gives a neutral result until answered() holds: false here, an empty text
// or URL there.
bool ZvPluginCheckForUpdateService::isUpdateAvailable() const
{
    return answered() && updateAvailable;
}

juce::String ZvPluginCheckForUpdateService::getUpdateVersion() const
{
    return answered() ? updateVersion : juce::String();
}

juce::URL ZvPluginCheckForUpdateService::getUpdateURL() const
{
    return answered() ? toURL(updateURL) : juce::URL();
}

juce::URL ZvPluginCheckForUpdateService::getUpdateReleaseNotesURL() const
{
    return answered() ? toURL(updateReleaseNotesURL) : juce::URL();
}

juce::URL ZvPluginCheckForUpdateService::getCurrentReleaseNotesURL() const
{
    return answered() ? toURL(currentReleaseNotesURL) : juce::URL();
}

juce::URL ZvPluginCheckForUpdateService::getTipsAndTricksURL() const
{
    return answered() ? toURL(tipsAndTricksURL) : juce::URL();
}

bool ZvPluginCheckForUpdateService::hasCurrentReleaseNotes() const
{
    return answered() && currentReleaseNotesURL.isNotEmpty();
}

bool ZvPluginCheckForUpdateService::hasTipsAndTricks() const
{
    return answered() && tipsAndTricksURL.isNotEmpty();
}
