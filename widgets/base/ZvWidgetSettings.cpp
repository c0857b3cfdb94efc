/*
 * Holds the process-wide widget settings as function-local statics handed out by reference, so
 * callers read and assign through the same accessor. Each static is initialised at the latest on
 * first use, so other static initialisers can rely on it.
 */
#include "widgets/base/ZvWidgetSettings.h"

#include "widgets/base/ZvWidget.h"

#include "core/framework/IZvPlugInUI.h"

namespace ZvWidgetSettings
{
int& widgetFontSize()
{
    static int size = 11;
    return size;
}

int& defaultFontStyleFlags()
{
    static int flags = 0;
    return flags;
}

int& mouseWheelMode()
{
    static int mode = 2;
    return mode;
}

// Windows gives 120/256 per notch, X11 50/256.
float wheelDeltaScale() { return 120.0f / 50.0f; }

juce::Component* defaultPaintRoot(ZvWidget* widget)
{
    // The search starts at the parent, so the cast never tests the widget itself; a null widget
    // gives null.
    juce::Component* component = widget;
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr;
         c = c->getParentComponent())
        if (dynamic_cast<IZvPlugInUI*>(c) != nullptr)
            return c;
    return component != nullptr ? component->getTopLevelComponent() : nullptr;
}

PaintRootFunction& paintRoot()
{
    static PaintRootFunction function = &defaultPaintRoot;
    return function;
}

AssignmentTargetsHook& assignmentTargetsHook()
{
    static AssignmentTargetsHook hook = nullptr;
    return hook;
}

const juce::Identifier& editableComponentProperty()
{
    static const juce::Identifier id("EditableComponent");
    return id;
}
} // namespace ZvWidgetSettings
