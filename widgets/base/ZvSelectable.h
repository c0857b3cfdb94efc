#pragma once

// Selection in the editor's layout edit mode.
//
// Threads: message thread only.

#include <juce_graphics/juce_graphics.h>

class ZvSelectable
{
public:
    virtual ~ZvSelectable() = default;

    // Message thread: whether the layout editor may select it.
    virtual bool IsSelectable() = 0;
    // Message thread: whether it is selected.
    virtual bool IsSelected() = 0;
    // Message thread: stores the flag; repaints when it changed.
    virtual void SetSelected(bool selected) = 0;
    // Message thread: selects when not selected and the reverse.
    virtual void ToggleSelected() = 0;
    // Message thread: the component's bounds within its parent (the lasso tests them).
    virtual juce::Rectangle<int> GetBounds() = 0;
};
