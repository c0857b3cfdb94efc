#pragma once

// A notification target that calls F with each new value of the widget it observes. With ownedByCenter set
// it deletes itself when its center lets it go.
//
// Thread: message thread only.

#include "widgets/base/ZvWidgetNotificationTarget.h"

#include <utility>

namespace juce
{
class Component;
}

template <typename F>
class GenericControl_nt : public ZvWidgetNotificationTarget
{
public:
    GenericControl_nt(juce::Component* ownerPane, F f, bool ownedByCenterFlag = false)
        : pane(ownerPane), callback(std::move(f)), ownedByCenter(ownedByCenterFlag)
    {
    }

    void widgetValueChanged(ZvWidget*, std::uint32_t, double value) override { callback(value); }

    void setCenter(ZvNotificationCenter* newCenter) override
    {
        ZvWidgetNotificationTarget::setCenter(newCenter);
        if (newCenter == nullptr && ownedByCenter)
            delete this;
    }

    juce::Component* getPane() const { return pane; }

private:
    juce::Component* pane;
    F callback;
    bool ownedByCenter;
};
