#pragma once

// The receiving end of a MIDI assignment: one controllable value that owns at most one event source. Events
// arrive on the message thread and set, step, toggle or trigger the value; observers of the target get the event
// type as the notification key. The process-wide registry (armed targets, MIDI learn) lives in the MIDI library;
// the core reaches it only through the hooks below, which that library installs.
//
// Threads: message thread only.

#include "core/messaging/ZvNotificationCenter.h"
#include "core/targets/ZvGenericEventSource.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class ZvGenericParameterTarget;

// Installed by registerMidiControl; empty until then (targets are then simply not registered).
struct ZvParameterTargetRegistryHooks
{
    void (*registerTarget)(ZvGenericParameterTarget*) = nullptr;
    void (*unregisterTarget)(ZvGenericParameterTarget*) = nullptr;
    void (*targetGoingAway)(ZvGenericParameterTarget*) = nullptr;
};

inline ZvParameterTargetRegistryHooks& parameterTargetRegistryHooks()
{
    static ZvParameterTargetRegistryHooks hooks;
    return hooks;
}

// Message thread: registry entry points for derived targets.
inline void registerParameterTarget(ZvGenericParameterTarget* target)
{
    if (auto f = parameterTargetRegistryHooks().registerTarget)
        f(target);
}
inline void unregisterParameterTarget(ZvGenericParameterTarget* target)
{
    if (auto f = parameterTargetRegistryHooks().unregisterTarget)
        f(target);
}

class ZvGenericParameterTarget : public ZvNotificationCenter
{
public:
    // Keys marked on processNotificationCenter().
    static constexpr std::uint64_t kArmedTargetsChangedKey = 2000;
    static constexpr std::uint64_t kAssignmentCommittedKey = 2002;
    static constexpr std::uint64_t kRegistryChangedKey = 2003;
    static constexpr std::uint64_t kEventSourceChangedKey = 2004;

    ZvGenericParameterTarget() = default;
    // Leaves the armed list and deletes the source (which leaves the inputs) before the center goes.
    ~ZvGenericParameterTarget() override
    {
        if (auto f = parameterTargetRegistryHooks().targetGoingAway)
            f(this);
        eventSource.reset();
    }

    virtual void eventSourceChanged() {}
    virtual std::string getAddress() const = 0;
    virtual std::string getDescription() const { return getAddress(); }
    virtual int getTargetKind() const = 0;
    // 0 display title, 1 plug-in name, 2 parameter name, else "".
    virtual std::string getText(int part) const = 0;
    virtual std::string getPlugInName() const = 0;
    virtual std::string getParameterName() const = 0;
    virtual double getMaximum() const = 0;
    virtual double getMinimum() const = 0;
    virtual double getDefault() const = 0;
    virtual int getTaper() const = 0;
    virtual double getFineStep() const = 0;
    virtual double getCoarseStep() const = 0;
    virtual int getDisplayStyle() const = 0;
    virtual std::string getUnit() const = 0;
    virtual double getValue() const = 0;
    virtual void setValue(double value) = 0;
    virtual void trigger(double) {}

    // One event of the source; unknown types change nothing. Observers then get the type as key.
    virtual void handleEvent(int type, double value)
    {
        switch (type)
        {
        case ZvGenericEventSource::kSetValue:
            if (std::isfinite(value))
                setValue(value);
            break;
        case ZvGenericEventSource::kStepUp: stepValue(value); break;
        case ZvGenericEventSource::kStepDown: stepValue(-value); break;
        case ZvGenericEventSource::kToggle: setValue(getValue() == 0.0 ? 1.0 : 0.0); break;
        case ZvGenericEventSource::kTrigger: trigger(value); break;
        default: break;
        }
        notify(static_cast<std::uint64_t>(type));
    }

    // Steps in the source's position scale (clamped to 0 .. 1); nothing without a source or for a non-finite result.
    void stepValue(double amount)
    {
        if (!eventSource)
            return;
        const ZvGenericEventSource::Transformer t = eventSource->getTransformer();
        double position = valueToPosition(t, getValue()) + amount;
        if (!std::isfinite(position))
            return;
        position = position < 0.0 ? 0.0 : (position > 1.0 ? 1.0 : position);
        const double next = positionToValue(t, position);
        if (std::isfinite(next))
            setValue(next);
    }

    ZvGenericEventSource* getEventSourceSlot() const { return eventSource.get(); }
    // Takes the source (nullptr removes the assignment); the previous one is deleted.
    void setEventSource(std::unique_ptr<ZvGenericEventSource> source)
    {
        if (source.get() != eventSource.get())
            eventSource = std::move(source);
        if (eventSource)
            enabled = eventSource->isEnabled();
        eventSourceChanged();
        processNotificationCenter().markChanged(kEventSourceChangedKey);
    }
    bool isEnabled() const { return enabled; }
    // Any thread: revoked when the target goes.
    ZvPortableMessageLifetime::Token getLifetimeToken() const noexcept { return lifetime.token(); }

private:
    bool enabled = true;
    std::unique_ptr<ZvGenericEventSource> eventSource;
    ZvPortableMessageLifetime lifetime;
};
