#pragma once

// The reference-level marker of the meter: a pointer drawn at the size it is shown (its design size is
// 86 x 160 pixels), so it stays sharp at every scale.
//
// Thread: message thread.

#include <juce_graphics/juce_graphics.h>

// A transparent ARGB image of that size with the pointer in it; a null image for a size of 0.
juce::Image zvMeterMarkerImage(int width, int height);
