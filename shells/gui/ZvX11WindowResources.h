#pragma once

// Taking an editor's window off the desktop without leaving X resources behind: the toolkit's X11 peer makes
// a colormap for each window it creates and never frees it, so each open and close of an editor would leave
// one in the X server.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// Message thread: removes `component` from the desktop and frees the colormap its window had; nothing when
// it is not on the desktop.
void removeFromDesktopFreeingColormap(juce::Component& component);
