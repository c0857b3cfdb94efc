// A bare X server (no window manager) lacks the atoms a manager creates, and the toolkit sets window
// properties with them: they are created before the toolkit first opens the display. The connection stays
// open: the server resets (and forgets the atoms) when its last client leaves.

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
Display* keptOpen = nullptr;

const bool windowManagerAtoms = [] {
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                             "_NET_ACTIVE_WINDOW"})
        XInternAtom(display, name, False);
    XSync(display, False);
    keptOpen = display;
    return true;
}();
} // namespace
