#pragma once

// An editor's native window kept between opens. The toolkit's peer makes the picture it paints into (a
// shared-memory image of the window's size) for every new window, and filling its fresh pages costs an open
// dearly; a kept window keeps its picture and its pages. A closed editor's window waits unmapped in a holder
// window of ours (one per module) until the next open takes it, for a minute at most (the toolkit's repaint tick
// runs for a hidden window too); a touch every two seconds keeps the toolkit from dropping its picture (it drops
// an unused one after three). `release` deletes it, before the toolkit's helpers go.
//
// Threads: message thread, or a host's UI thread under the module's UI lock.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvKeptEditorWindow
{
public:
    // Hides `window` (on the desktop inside a host's window) and moves it into the holder; true when it is there
    // (the host's window still existed). False leaves it where it was, also when another client (the host)
    // still selects events on it: only destroying the window ends what such a host holds of it.
    static bool park(juce::Component& window);
    // Whether `window` waits in the holder.
    static bool isParked(const juce::Component& window);
    // Moves a parked `window` into the host's X11 window `parent` at its position and shows it.
    static void showIn(juce::Component& window, unsigned long parent);
    // Takes a parked window (its contents gone) for the next open, when no other window is kept: then true
    // and `window` is empty; else `window` stays the caller's.
    static bool keep(std::unique_ptr<juce::Component>& window);
    // Puts `window` (not on the desktop) on the desktop inside the holder, hidden, makes its picture at its size
    // and keeps it, when no other window is kept (then `window` is empty; else it stays the caller's).
    static bool keepAhead(std::unique_ptr<juce::Component>& window);
    // Whether a window is kept.
    static bool hasKept();
    // The kept window, parked, now the caller's; null without one.
    static std::unique_ptr<juce::Component> take();
    // Deletes the kept window and the holder.
    static void release();
    // Whether `window` paints one pixel per pixel of its native window (no peer yet: assumed).
    static bool paintsUnscaled(const juce::Component& window);
    // Paints `window` as its native window's own paint would (unscaled) into the opaque RGB `picture`, reused
    // when it has the window's size; false and `picture` empty on a scaled display or without the toolkit's X
    // connection.
    static bool paintFirstFrame(juce::Component& window, juce::Image& picture);
    // Whether `window`'s native window is viewable (mapped, and its ancestors too).
    static bool isViewable(const juce::Component& window);
    // Whether a paint of `window`'s native window has not reached the X server's window yet.
    static bool paintPending(const juce::Component& window);
};
