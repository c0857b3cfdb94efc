#include "shells/gui/ZvX11WindowResources.h"

#include "core/framework/ZvModuleConstants.h"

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
        registerModuleRelease([] {
            if (Display*& open = displaySlot(); open != nullptr)
            {
                XCloseDisplay(open);
                open = nullptr;
            }
        });
    return display;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }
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
        const auto previous = XSetErrorHandler(ignoreErrors);
        if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.colormap != None
            && attributes.colormap != DefaultColormap(display, DefaultScreen(display)))
            colormap = attributes.colormap;
        XSetErrorHandler(previous);
    }
    component.removeFromDesktop();
    if (colormap != None)
    {
        const auto previous = XSetErrorHandler(ignoreErrors);
        XFreeColormap(display, colormap);
        XSync(display, False);
        XSetErrorHandler(previous);
    }
}
