/*
 * Forwards widget value changes to the editor as parameter changes, and ends a target's life when
 * its center is withdrawn.
 */
#include "editor/PluginUIParameterNT.h"

#include "core/framework/IZvPlugInUI.h"

void PluginUIParameterNT::setCenter(ZvNotificationCenter* center)
{
    // The base call comes first because nothing may touch the object after the delete.
    ZvWidgetNotificationTarget::setCenter(center);
    if (center == nullptr)
        delete this;
}

void PluginUIParameterNT::valueChanged(std::uint32_t, double value) { editor->SetParameterValue(index, value); }

void PluginUIParameterMultipleNT::setCenter(ZvNotificationCenter* center)
{
    ZvWidgetNotificationTarget::setCenter(center);
    if (center == nullptr)
        delete this;
}

void PluginUIParameterMultipleNT::valueChanged(std::uint32_t slot, double value)
{
    // A lookup with [] would add index 0 for an unknown slot.
    const auto found = slots.find(slot);
    if (found != slots.end())
        editor->SetParameterValue(found->second, value);
}
