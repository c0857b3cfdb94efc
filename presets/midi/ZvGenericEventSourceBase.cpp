/*
 * Holds the state shared by event sources and delivers their events to one listener. The
 * constructor fills the transformer and enabled flag from JSON, and toJson writes the same keys
 * back. Later reads and writes of that state take stateLock, so a change made on the message
 * thread applies between two events, not in the middle of one. sendEventLocked runs with that lock
 * already held and passes an event through the enabled, listener and match checks, then the
 * transformer, then the listener.
 */
#include "presets/midi/ZvGenericEventSourceBase.h"

#include "core/log/ZvDebugLog.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

ZvGenericEventSourceBase::ZvGenericEventSourceBase(const nlohmann::json& configuration)
{
    // Anything but an object, null included, leaves the defaults in place.
    if (!configuration.is_object())
        return;
    if (configuration.contains("transformer"))
    {
        const nlohmann::json& t = configuration.at("transformer");
        Transformer read;
        read.minimum = t.at("min").get<double>();
        read.maximum = t.at("max").get<double>();
        read.scaler = t.at("scaler").get<double>();
        read.step = t.at("step").get<double>();
        read.kind = readWholeNumber(t.at("mode"), 0, 3, "transformer mode out of range");
        if (!std::isfinite(read.minimum) || !std::isfinite(read.maximum) || !std::isfinite(read.scaler) ||
            !std::isfinite(read.step))
            throw std::out_of_range("transformer out of range");
        // A negative step is stored as 0, the same floor setTransformer applies.
        if (read.step < 0.0)
            read.step = 0.0;
        transformer = read;
    }
    if (configuration.contains("enabled"))
        enabled = configuration.at("enabled").get<bool>();
}

int ZvGenericEventSourceBase::readWholeNumber(const nlohmann::json& number, int low, int high, const char* what)
{
    // The library counts unsigned numbers as integers too, so they are excluded here and compared
    // as unsigned below; a huge one would otherwise turn negative.
    if (number.is_number_integer() && !number.is_number_unsigned())
    {
        const auto v = number.get<std::int64_t>();
        if (v >= low && v <= high)
            return static_cast<int>(v);
    }
    else if (number.is_number_unsigned())
    {
        const auto v = number.get<std::uint64_t>();
        if (high >= 0 && v <= static_cast<std::uint64_t>(high) && static_cast<std::int64_t>(v) >= low)
            return static_cast<int>(v);
    }
    else if (number.is_number_float())
    {
        const double v = number.get<double>();
        // Accepts 2.0 and refuses 2.5; NaN fails the comparisons and ends in the throw.
        if (v >= low && v <= high && std::trunc(v) == v)
            return static_cast<int>(v);
    }
    throw std::out_of_range(what);
}

void ZvGenericEventSourceBase::setDescription(const std::string& text)
{
    std::lock_guard<std::mutex> guard(stateLock);
    description = text;
}

void ZvGenericEventSourceBase::setEventListener(EventListener f, const std::string& name)
{
    std::lock_guard<std::mutex> guard(stateLock);
    logMessage(4, "[%p - %s] ZvGenericEventSourceBase::setEventListener '%s' (not empty = %d)\n",
               static_cast<void*>(this), description.c_str(), name.c_str(), f ? 1 : 0);
    // Events are sent under this same lock, so once this returns the former listener is no longer
    // running. An empty function stops delivery.
    listener = std::move(f);
    listenerName = name;
}

nlohmann::json ZvGenericEventSourceBase::toJson() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return {{"transformer",
             {{"min", transformer.minimum},
              {"max", transformer.maximum},
              {"scaler", transformer.scaler},
              {"step", transformer.step},
              {"mode", transformer.kind}}},
            {"enabled", enabled}};
}

ZvGenericEventSource::Transformer ZvGenericEventSourceBase::getTransformer() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return transformer;
}

void ZvGenericEventSourceBase::setTransformer(const Transformer& t)
{
    std::lock_guard<std::mutex> guard(stateLock);
    transformer = t;
    // Written as a negated comparison so that NaN becomes 0 as well as negative steps.
    if (!(transformer.step > 0.0))
        transformer.step = 0.0;
}

bool ZvGenericEventSourceBase::isEnabled() const
{
    std::lock_guard<std::mutex> guard(stateLock);
    return enabled;
}

void ZvGenericEventSourceBase::setEnabled(bool on)
{
    std::lock_guard<std::mutex> guard(stateLock);
    enabled = on;
}

void ZvGenericEventSourceBase::sendEventLocked(EventType type, double value)
{
    // Set before the checks, so a disabled or unmatched source still reports activity.
    activity.store(true, std::memory_order_release);
    if (!enabled || !listener || !matchesLastMessageLocked())
        return;
    logMessage(4, "[%p - %s] ZvGenericEventSourceBase::sendEvent (%d, %g) -> '%s'\n", static_cast<void*>(this),
               description.c_str(), static_cast<int>(type), value, listenerName.c_str());
    // Only set values go through the transformer; other event types keep their raw value.
    if (type == kSetValue)
        value = positionToValue(transformer, value);
    if (!std::isfinite(value))
        return;
    // The lock is held during this call and is not recursive, so a listener must not call this
    // source's locking methods.
    listener(type, value);
}
