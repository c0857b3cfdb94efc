#pragma once

// One tooltip window per format, shared by that format's open editors: tips start off (a delay of 100000 ms)
// with the first user and end with the last one; switching tips on in one editor switches them on in every
// editor of that format. The toolkit's tooltip window exists only while tips are on: it asks the X server
// where the pointer is several times a second, for nothing while tips are off.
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
    // Message thread: delay 0 ms when on, 100000 ms when off; nothing without a user.
    void setEnabled(bool on);
    // Message thread: the tips' delay in ms, or -1 without a user.
    int getDelay() const;
    int getUsers() const { return users; }
    bool hasToolkitWindow() const { return window != nullptr; }

private:
    std::unique_ptr<juce::TooltipWindow> window;
    int users = 0;
    int delay = 0;
};
