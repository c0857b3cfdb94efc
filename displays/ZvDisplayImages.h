#pragma once

// Pictures of the displays: resource images by name, and the background window the histories draw over
// (the named picture scaled to the area, or a drawn stand-in when the bundle has none).
//
// Thread: message thread.

#include <juce_graphics/juce_graphics.h>

// The image of that name from the plug-in's resources; a null image when there is none.
juce::Image zvDisplayResourceImage(const char* name);
// `picture` scaled to `area`, or, for a null picture, a dark recessed window with a faint grid.
void zvDrawDisplayWindow(juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area);
