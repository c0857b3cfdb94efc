#pragma once

// One tooltip window per format, shared by that format's open editors: the first user creates it (tips after
// 100000 ms, so practically off), the last one deletes it; switching tips on in one editor switches them on
// in every editor of that format.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvSharedTooltipWindow
{
public:
    static ZvSharedTooltipWindow& forVst3();
    static ZvSharedTooltipWindow& forVst2();
    static ZvSharedTooltipWindow& forAax();

    // Message thread: one user more / less.
    void acquire();
    void release();
    // Message thread: delay 0 ms when on, 100000 ms when off; nothing without a window.
    void setEnabled(bool on);
    // Message thread: the window's delay in ms, or -1 without a window.
    int getDelay() const;
    int getUsers() const { return users; }

private:
    std::unique_ptr<juce::TooltipWindow> window;
    int users = 0;
    int delay = 0;
};
