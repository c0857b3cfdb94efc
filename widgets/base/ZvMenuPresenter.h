#pragma once

// The one seam through which every popup menu is shown: in the plug-in the toolkit's asynchronous menu, in
// tests a presenter that records the menu and answers an id. The callback gets the chosen id (0 when the
// menu was dismissed); it is never called when the owner component went away in the meantime.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZvMenuPresenter
{
public:
    virtual ~ZvMenuPresenter() = default;

    // Message thread: shows `menu` for `owner` with `initialId` under the mouse; `done` receives the result.
    virtual void show(const juce::PopupMenu& menu, juce::Component* owner, int initialId,
                      std::function<void(int)> done) = 0;

    // Message thread: the presenter in use (the toolkit's unless replaced).
    static ZvMenuPresenter& get();
    // Message thread: replaces the presenter (not owned); null restores the toolkit's.
    static void set(ZvMenuPresenter* presenter);
};
