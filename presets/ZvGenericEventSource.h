#pragma once

// The face of a MIDI event source that parameter targets and the plug-in use: its JSON configuration,
// its name and the one listener it calls for each event. The concrete sources (MIDI controllers, notes)
// live with the MIDI input.
//
// Threads: configuration, naming and listener installation on the message thread; the listener is called
// on whatever thread the source fires (the MIDI driver's), so it must only hand the event on.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class ZvGenericEventSourceBase
{
public:
    // (event type, value); value is normalized 0 .. 1.
    using EventListener = std::function<void(int eventType, double value)>;

    virtual ~ZvGenericEventSourceBase() = default;

    // Message thread: the configuration that createEventSource turns back into an equal source.
    virtual nlohmann::json toJson() const = 0;
    // Message thread: replaces the listener; `name` labels it in diagnostics. An empty listener detaches.
    virtual void setEventListener(const std::string& name, EventListener listener) = 0;
    // Message thread: the name shown for the source (the bound parameter's name).
    virtual void setName(const std::string& name) = 0;
    virtual std::string getName() const = 0;
};

// Message thread: makes a source from its configuration; nullptr for a configuration that names none.
// Until the MIDI input installs its maker this answers nullptr for everything.
using ZvEventSourceMaker = std::function<std::unique_ptr<ZvGenericEventSourceBase>(const nlohmann::json&)>;

inline ZvEventSourceMaker& eventSourceMaker()
{
    static ZvEventSourceMaker maker;
    return maker;
}

inline std::unique_ptr<ZvGenericEventSourceBase> createEventSource(const nlohmann::json& configuration)
{
    const auto& maker = eventSourceMaker();
    return maker ? maker(configuration) : nullptr;
}
