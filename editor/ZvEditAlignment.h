#pragma once

// The arithmetic of the layout edit mode, apart from any component: the alignment keys over a selection
// and a drag handle's resize.
//
// Threads: any (pure functions).

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ZvEditAlignment
{
enum class Key
{
    centreLine,   // Alt + '-': a common horizontal centre line
    centreColumn, // Alt + '|': a common vertical centre line
    left,
    top,
    right,
    bottom
};

// The selection's bounds after the key, in the same order; integer means and halves truncate.
std::vector<juce::Rectangle<int>> align(Key key, const std::vector<juce::Rectangle<int>>& bounds);

// A resize drag from `start` by (dx, dy) at the edges that are set; keepAspect holds start's width / height
// (a start with no width or height keeps no aspect). Widths and heights never go below 0.
juce::Rectangle<int> resize(juce::Rectangle<int> start, int dx, int dy, bool nearLeft, bool nearTop,
                            bool nearRight, bool nearBottom, bool keepAspect);
} // namespace ZvEditAlignment
