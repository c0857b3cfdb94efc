#pragma once

// The common part of event sources: listener and its name, description, transformer, enabled and activity flags.
// One small lock guards what the driver's thread reads (listener, transformer, enabled) and, in derived sources,
// the last message and the filter; sendEvent runs under it, so a listener swapped in is never racing the old one.
//
// Threads: sendEvent on the driver's thread with the lock held; everything else on the message thread.

#include "core/targets/ZvGenericEventSource.h"

#include <atomic>
#include <mutex>
#include <string>

class ZvGenericEventSourceBase : public ZvGenericEventSource
{
public:
    // Reads "transformer" and "enabled" (throws the JSON library's errors for wrong types or missing keys).
    explicit ZvGenericEventSourceBase(const nlohmann::json& configuration);

    void setDescription(const std::string& text) override;
    void setEventListener(EventListener listener, const std::string& name) override;
    bool hasActivity() const override { return activity.load(std::memory_order_acquire); }
    nlohmann::json toJson() const override;
    Transformer getTransformer() const override;
    void setTransformer(const Transformer& transformer) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    ZvPortableMessageLifetime::Token getLifetimeToken() const noexcept override { return lifetime.token(); }

protected:
    // A whole number from low to high (an integer, or a float with no fraction); else throws std::out_of_range
    // with what. Message thread.
    static int readWholeNumber(const nlohmann::json& number, int low, int high, const char* what);
    // Driver's thread, lock held: sets activity; with a listener, enabled and matching, maps set values and calls.
    void sendEventLocked(EventType type, double value);
    virtual bool matchesLastMessageLocked() const = 0;
    std::int32_t transformerKindLocked() const { return transformer.kind; }
    bool takeActivity() { return activity.exchange(false, std::memory_order_acq_rel); }

    mutable std::mutex stateLock;

private:
    EventListener listener;
    std::string listenerName;
    std::string description;
    Transformer transformer;
    bool enabled = true;
    std::atomic<bool> activity{false};
    ZvPortableMessageLifetime lifetime;
};
