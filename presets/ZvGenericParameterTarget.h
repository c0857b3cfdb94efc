#pragma once

// Something a MIDI event can drive: a parameter target holds at most one event source and turns its events
// into a change of what it stands for.
//
// Threads: every operation on the message thread; events from the driver's thread reach handleEvent only
// through a message posted to the message thread.

#include "presets/ZvGenericEventSource.h"

#include <memory>

class ZvGenericParameterTarget
{
public:
    virtual ~ZvGenericParameterTarget() = default;

    // Message thread: the bound source (owned by the target), or nullptr.
    virtual ZvGenericEventSourceBase* getEventSourceSlot() const = 0;
    // Message thread: takes ownership of the source (nullptr unbinds); the previous one is deleted.
    virtual void setEventSource(std::unique_ptr<ZvGenericEventSourceBase> source) = 0;
    // Message thread: one event of the bound source (type, normalized value).
    virtual void handleEvent(int eventType, double value) = 0;
};
