#pragma once

// An observer of one widget's values: the widget broadcasts key 0 with (widget, slot, value) when it has no
// parameter route of its own.
//
// Threads: message thread only.

#include "core/messaging/ZvNotificationCenter.h"

#include <cstdint>

class ZvWidget;

class ZvWidgetNotificationTarget : public ZvNotificationTarget
{
public:
    using ZvNotificationTarget::ZvNotificationTarget;

    // Message thread: forwards key 0 to widgetValueChanged and ignores every other key.
    void handleNotification(std::uint64_t key, va_list* arguments) override;
    // Message thread: a value of the observed widget changed.
    virtual void widgetValueChanged(ZvWidget* widget, std::uint32_t slot, double value) {}
};
