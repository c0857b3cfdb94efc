#include "shells/gui/ZvX11WindowResources.h"

#include "core/framework/ZvModuleConstants.h"
#include "shells/gui/ZvX11Connection.h"

#include <X11/Xlib.h>

namespace
{
// A connection of our own (resources may be freed by any client); opened on the first close only, so
// scanning hosts never connect.
Display*& displaySlot()
{
    static Display* display = nullptr;
    return display;
}

Display* ownDisplay()
{
    Display*& display = displaySlot();
    if (display == nullptr && (display = XOpenDisplay(nullptr)) != nullptr)
    {
        // The window may be gone already (a host that destroys its windows first): no error leaves us.
        ZvX11Connection::trapErrors(display);
        registerModuleRelease([] {
            if (Display*& open = displaySlot(); open != nullptr)
            {
                XCloseDisplay(open);
                open = nullptr;
            }
        });
    }
    return display;
}
}

void removeFromDesktopFreeingColormap(juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    Colormap colormap = None;
    Display* display = window != 0 ? ownDisplay() : nullptr;
    if (display != nullptr)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.colormap != None
            && attributes.colormap != DefaultColormap(display, DefaultScreen(display)))
            colormap = attributes.colormap;
    }
    component.removeFromDesktop();
    if (colormap != None)
    {
        XFreeColormap(display, colormap);
        XSync(display, False);
    }
}
