#pragma once

// Process-wide widget settings and hooks (plain globals, message thread only).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

class ZvGenericParameterTarget;
class ZvWidget;

namespace ZvWidgetSettings
{
// Message thread: the default widget font height (11) and style flags (0, plain).
int& widgetFontSize();
int& defaultFontStyleFlags();
// Message thread: 1 = the wheel always reaches widgets, 2 = only with Alt held; 2 at load.
int& mouseWheelMode();
// Message thread: X11 wheel notches are smaller than Windows ones; widgets multiply wheel deltas by this
// so that one notch moves what it moves there.
float wheelDeltaScale();
// Message thread: the component a widget renders its cached background from; the default is the nearest
// ancestor that is an editor (an IZvPlugInUI component), else the top-level component.
using PaintRootFunction = juce::Component* (*)(ZvWidget*);
PaintRootFunction& paintRoot();
juce::Component* defaultPaintRoot(ZvWidget* widget);
// Message thread: arms the MIDI-learn targets of a first touch; installed by the MIDI-learn registry (none
// by default).
using AssignmentTargetsHook = void (*)(const std::vector<ZvGenericParameterTarget*>&);
AssignmentTargetsHook& assignmentTargetsHook();
// Message thread: the component property the widget factory sets on the widgets it makes.
const juce::Identifier& editableComponentProperty();
} // namespace ZvWidgetSettings

// Message thread: the names the editor pieces use for the font settings.
inline int getWidgetFontSize() { return ZvWidgetSettings::widgetFontSize(); }
inline int getDefaultFontStyleFlags() { return ZvWidgetSettings::defaultFontStyleFlags(); }
