/*
 * Serves code that needs a complete event source but must not receive real input. The
 * configuration and transformer a caller stores are handed back unchanged, while queries about
 * live state get fixed answers: configured, enabled and matching, but without activity. A test
 * raises events by calling the stored listener itself.
 */
#pragma once

// An event source that keeps its configuration, name and listener and connects to nothing.

#include "core/targets/ZvGenericEventSource.h"

#include <string>
#include <utility>

class StubEventSource : public ZvGenericEventSource
{
public:
    explicit StubEventSource(nlohmann::json c, EventListener* slot = nullptr)
        : configuration(std::move(c)), slot(slot)
    {
    }
    void connectToInputs() override {}
    void setDescription(const std::string& text) override { name = text; }
    // With a slot given, the listener lands in the caller's variable and the member stays empty,
    // so a test can fire events without access to the source. The slot is not owned and must
    // outlive this call.
    void setEventListener(EventListener l, const std::string&) override { (slot != nullptr ? *slot : listener) = std::move(l); }
    Choices getFieldChoices(const std::string&) const override { return {}; }
    void setField(const std::string&, int) override {}
    bool resetFilter() override { return false; }
    void learnLastMessage() override {}
    bool isConfigured() const override { return true; }
    bool hasActivity() const override { return false; }
    Description describeLastMessage() const override { return {}; }
    Description describeFilter() override { return {}; }
    nlohmann::json toJson() const override { return configuration; }
    Transformer getTransformer() const override { return transformer; }
    void setTransformer(const Transformer& t) override { transformer = t; }
    bool isEnabled() const override { return true; }
    void setEnabled(bool) override {}
    bool matchesLastMessage() const override { return true; }
    ZvPortableMessageLifetime::Token getLifetimeToken() const noexcept override { return lifetime.token(); }

    nlohmann::json configuration;
    EventListener* slot;
    EventListener listener;
    std::string name;
    Transformer transformer;
    ZvPortableMessageLifetime lifetime;
};
