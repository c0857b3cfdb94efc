#pragma once

// Knob frames drawn at the size a knob draws them, kept for the process: a knob painting its own picture
// blits a kept frame instead of scaling the strip again, so an editor opened again paints its knobs from
// copies. A copy holds the frame as the scaled draw leaves it on transparent pixels (opacity and edge
// coverage included), so blitting it gives the same pixels as the scaled draw.
//
// Threads: message thread only.

#include <juce_graphics/juce_graphics.h>

namespace ZvKnobFrames
{
// Draws `cell` of `strip` into `area` at `opacity`, in a knob's own picture drawn whole: a context whose
// transform is exactly a scale by `scale`, clipped to `bounds` (the knob's local bounds, holding `area`).
// Looks up a kept copy; without one, makes it when `mayMake`. False (nothing drawn) when no copy is used:
// the caller draws the frame itself. Only pixel scales 1 and 2 use copies (their blits are exact).
bool draw(juce::Graphics& g, const juce::Image& strip, juce::Rectangle<int> bounds, juce::Rectangle<int> area,
          juce::Rectangle<int> cell, float opacity, float scale, bool mayMake);

// Copies made so far, copies held and their bytes (tests and benchmarks).
int madeCount();
int heldCount();
std::size_t heldBytes();
// Forgets every copy (module exit, tests).
void clear();
} // namespace ZvKnobFrames
