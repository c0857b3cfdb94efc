#pragma once

// The MIDI target of one parameter of a plug-in: an event sets the parameter from its normalized value.
// Made and owned by the plug-in (IVekPlugIn::getParameterTarget). The lifetime revokes, when the target
// goes, every message still queued for it.
//
// Threads: message thread only.

#include "core/IVekPlugIn.h"
#include "core/ZvPortableMessage.h"
#include "presets/ZvGenericParameterTarget.h"
#include "shells/ZvTextUtilities.h"

#include <memory>
#include <string>
#include <utility>

class ZvPluginParameterTarget : public ZvGenericParameterTarget
{
public:
    ZvPluginParameterTarget(IVekPlugIn* plugIn, int index) : plugIn(plugIn), index(index) {}

    IVekPlugIn* getPlugIn() const { return plugIn; }
    int getParameterIndex() const { return index; }
    // The four characters of the parameter's id, most significant first.
    std::string getParameterIdText() const
    {
        char text[5];
        return fourCCToText(plugIn->getParameterId(index), text);
    }
    // Token for messages meant for this target.
    ZvPortableMessageLifetime::Token getLifetimeToken() const noexcept { return lifetime.token(); }

    ZvGenericEventSourceBase* getEventSourceSlot() const override { return source.get(); }
    void setEventSource(std::unique_ptr<ZvGenericEventSourceBase> newSource) override { source = std::move(newSource); }
    void handleEvent(int, double value) override
    {
        if (value != value)
            return;
        const double normalized = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
        plugIn->setParameterValue(index, plugIn->normalizedToValue(index, normalized));
    }

private:
    IVekPlugIn* plugIn;
    int index;
    std::unique_ptr<ZvGenericEventSourceBase> source;
    ZvPortableMessageLifetime lifetime;
};
