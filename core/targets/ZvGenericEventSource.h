#pragma once

// The sending end of a MIDI assignment: a source filters incoming messages, turns a matching one into an event
// and hands (event type, value) to its one listener. The concrete sources live in presets/midi; the core sees
// only this face and the maker seam below.
//
// Threads: configuration, description and listener installation on the message thread; the listener is called
// on the MIDI driver's thread, so it only hands the event on (posts a message).

#include "core/messaging/ZvPortableMessage.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class ZvGenericEventSource
{
public:
    enum EventType
    {
        kSetValue = 0,
        kStepUp = 1,
        kStepDown = 2,
        kToggle = 3,
        kTrigger = 4
    };
    using EventListener = std::function<void(EventType, double)>;

    // kind 0 and 2 linear, 1 exponential with curve factor scaler, 3 exponential with factor 1000.
    struct Transformer
    {
        double minimum = 0.0;
        double maximum = 1.0;
        double scaler = 1.0;
        double step = 0.0;
        std::int32_t kind = 0;
    };

    // kind 1 numeric, 2 choice.
    struct Field
    {
        std::string name;
        int value = 0;
        std::string text;
        int kind = 1;
    };
    struct Description
    {
        std::string sourceType;
        std::vector<Field> fields;
    };
    using Choices = std::vector<std::pair<int, std::string>>;

    // Message thread: leaves the inputs before anything else goes.
    virtual ~ZvGenericEventSource() = default;
    // Message thread: (re)connects to the MIDI inputs.
    virtual void connectToInputs() = 0;
    // Message thread: the name used in log lines.
    virtual void setDescription(const std::string& text) = 0;
    // Message thread: replaces the listener; once this returns the old one is not running and is never called again.
    virtual void setEventListener(EventListener listener, const std::string& name) = 0;
    // Message thread: menu choices of a configuration field (empty for unknown names).
    virtual Choices getFieldChoices(const std::string& fieldName) const = 0;
    // Message thread: sets a configuration field from a menu choice.
    virtual void setField(const std::string& fieldName, int value) = 0;
    // Message thread: clears the filter (mode kept); answers the activity flag and clears it.
    virtual bool resetFilter() = 0;
    // Message thread: the last received message becomes the filter.
    virtual void learnLastMessage() = 0;
    // Message thread.
    virtual bool isConfigured() const = 0;
    // Any thread: whether an event was produced since construction or the last resetFilter.
    virtual bool hasActivity() const = 0;
    // Message thread.
    virtual Description describeLastMessage() const = 0;
    // Message thread.
    virtual Description describeFilter() = 0;
    // Message thread: the configuration that createEventSource turns back into an equal source.
    virtual nlohmann::json toJson() const = 0;
    // Message thread: the scaling of set events (a copy; setTransformer replaces it).
    virtual Transformer getTransformer() const = 0;
    virtual void setTransformer(const Transformer& transformer) = 0;
    // Message thread.
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Message thread (or the MIDI thread inside the source): whether the last message passes the filter.
    virtual bool matchesLastMessage() const = 0;
    // Any thread: revoked when the source goes; messages posted for its events carry it.
    virtual ZvPortableMessageLifetime::Token getLifetimeToken() const noexcept = 0;
};

// Any thread: position 0 .. 1 to value, snapped to the step. Degenerate curves map linearly.
inline double positionToValue(const ZvGenericEventSource::Transformer& t, double p)
{
    const double range = t.maximum - t.minimum;
    double v;
    const double k = t.kind == 1 ? static_cast<double>(static_cast<float>(t.scaler)) : 1000.0f;
    const bool curved = (t.kind == 1 || t.kind == 3) && std::isfinite(k) && std::fabs(k) > 1e-12 &&
                        range * k + 1.0 > 0.0 && range != 0.0;
    if (curved)
        v = (std::pow(range * k + 1.0, p) - 1.0) / k + t.minimum;
    else
        v = t.minimum + range * p;
    if (t.step > 0.0)
        v = std::round(v / t.step) * t.step;
    return v;
}

// Any thread: value to position; NaN when the range is empty.
inline double valueToPosition(const ZvGenericEventSource::Transformer& t, double v)
{
    const double range = t.maximum - t.minimum;
    const double k = t.kind == 1 ? static_cast<double>(static_cast<float>(t.scaler)) : 1000.0f;
    const bool curved = (t.kind == 1 || t.kind == 3) && std::isfinite(k) && std::fabs(k) > 1e-12 &&
                        range * k + 1.0 > 0.0 && range != 0.0;
    if (curved)
        return std::log((v - t.minimum) * k + 1.0) / std::log(range * k + 1.0);
    return (v - t.minimum) / range;
}

// Message thread: makes a source from its configuration; nullptr for a configuration that names none.
// Until the MIDI library installs its maker (registerMidiControl) this answers nullptr for everything.
using ZvEventSourceMaker = std::function<std::unique_ptr<ZvGenericEventSource>(const nlohmann::json&)>;

inline ZvEventSourceMaker& eventSourceMaker()
{
    static ZvEventSourceMaker maker;
    return maker;
}

inline std::unique_ptr<ZvGenericEventSource> createEventSource(const nlohmann::json& configuration)
{
    const auto& maker = eventSourceMaker();
    return maker ? maker(configuration) : nullptr;
}
