#pragma once

// The notification targets through which a widget without a parameter controller hands its value changes
// to the editor: one parameter index for every slot, or a map from slot to index. A target given no
// center deletes itself, so the widget's notification center owns it.
//
// Threads: message thread only.

#include "widgets/base/ZvWidgetNotificationTarget.h"

#include <cstdint>
#include <map>

class IZvPlugInUI;

class PluginUIParameterNT : public ZvWidgetNotificationTarget
{
public:
    PluginUIParameterNT(IZvPlugInUI* editor, int index) : editor(editor), index(index) {}
    void setCenter(ZvNotificationCenter* center) override;
    void widgetValueChanged(ZvWidget*, std::uint32_t slot, double value) override { valueChanged(slot, value); }
    // Message thread: the editor's SetParameterValue (index, value), whatever the slot.
    virtual void valueChanged(std::uint32_t slot, double value);
    int getIndex() const { return index; }

private:
    IZvPlugInUI* editor;
    int index;
};

class PluginUIParameterMultipleNT : public ZvWidgetNotificationTarget
{
public:
    PluginUIParameterMultipleNT(IZvPlugInUI* editor, std::map<std::uint32_t, int> slots)
        : editor(editor), slots(std::move(slots))
    {
    }
    void setCenter(ZvNotificationCenter* center) override;
    void widgetValueChanged(ZvWidget*, std::uint32_t slot, double value) override { valueChanged(slot, value); }
    // Message thread: the editor's SetParameterValue with the slot's index; a slot without one is ignored.
    virtual void valueChanged(std::uint32_t slot, double value);

private:
    IZvPlugInUI* editor;
    std::map<std::uint32_t, int> slots;
};
