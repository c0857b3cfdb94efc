#pragma once

// Whether a window of this module is in front, for closing call-out boxes when the user switches away:
// a focused peer of this module, or the X active window sharing its top-level window with one of this
// module's peers (an editor embedded in a host's window). When it cannot tell, the answer is "in front".
// Tests replace the predicate.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZvForegroundCheck
{
// Message thread: the predicate in use, asked about `component` (may be null).
bool isInFront(juce::Component* component);
// Message thread: replaces the predicate; an empty function restores the X11 one.
void setPredicate(std::function<bool(juce::Component*)> predicate);
// Message thread: the X11 predicate itself.
bool x11IsInFront(juce::Component* component);
// Message thread: the X input focus is on a window that holds the window of `component`'s peer (the host's
// frame around an embedded editor), not on that window itself. False when it cannot tell.
bool isFocusOnFrameAround(juce::Component* component);
// Message thread: the X input focus is on the window of `component`'s peer or a window inside it. False when
// it cannot tell.
bool isFocusInWindowOf(juce::Component* component);
// Message thread: a window manager that focuses the host's frame for a click, and a host that hands the focus
// back to the editor's window, leave the toolkit counting this module as in the background, with the
// focus-in that ends that queued behind the click. When a window of this module holds the X focus and such a
// focus-in waits in Xlib's queue, it moves to the queue's head, so the toolkit hears it before any input
// that came after it; true then (the toolkit has not heard it yet).
bool takeQueuedFocusFirst();
} // namespace ZvForegroundCheck
