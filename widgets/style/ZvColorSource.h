#pragma once

// Colour sources: a component asks for a base colour, and by default the nearest ancestor that is a colour
// source answers, so that a panel's background reaches every widget on it and text stays readable on it.
//
// Threads: message thread only; every query walks the component tree again.

#include <juce_gui_basics/juce_gui_basics.h>

class ZvColorSource
{
public:
    virtual ~ZvColorSource() = default;

    // Message thread: the background colour of the component.
    virtual juce::Colour GetBaseColor() = 0;
    // Message thread: the base colour contrasted by 1.0, 0.85 and 0.5 (black over light, white over dark).
    virtual juce::Colour GetTextColor() { return GetBaseColor().contrasting(1.0f); }
    virtual juce::Colour GetTextColor85() { return GetBaseColor().contrasting(0.85f); }
    virtual juce::Colour GetTextColor50() { return GetBaseColor().contrasting(0.5f); }

    // Message thread: the nearest ancestor of `component` (parent first) that is a colour source, or null.
    static ZvColorSource* findAncestorSource(const juce::Component* component);
};

// A colour source for a component that takes its colour from above: transparent black when no ancestor is one.
class ZvParentColorSource : public ZvColorSource
{
public:
    // `owner` is the component whose ancestors are asked (not owned; usually the object itself).
    explicit ZvParentColorSource(juce::Component* owner = nullptr) : owner(owner) {}

    // Message thread: sets the component whose ancestors are asked.
    void setColorSourceOwner(juce::Component* component) { owner = component; }
    // Message thread.
    juce::Colour GetBaseColor() override;

private:
    juce::Component* owner;
};
