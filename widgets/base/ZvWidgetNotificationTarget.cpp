/*
 * Unpacks the untyped arguments of a key 0 notification into one typed widgetValueChanged call.
 */
#include "widgets/base/ZvWidgetNotificationTarget.h"

void ZvWidgetNotificationTarget::handleNotification(std::uint64_t key, va_list* arguments)
{
    if (key != 0 || arguments == nullptr)
        return;
    // The reads must match the sender's order and promoted types, since va_arg checks neither.
    auto* widget = va_arg(*arguments, ZvWidget*);
    const auto slot = static_cast<std::uint32_t>(va_arg(*arguments, unsigned int));
    const double value = va_arg(*arguments, double);
    widgetValueChanged(widget, slot, value);
}
