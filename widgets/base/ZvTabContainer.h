#pragma once

// Marks a component whose editable widgets form one keyboard focus cycle (Tab and Shift-Tab in the popup
// text editor). Derive a container component from it alongside juce::Component.
//
// Threads: message thread only.

class ZvTabContainer
{
public:
    virtual ~ZvTabContainer() = default;
};
