/*
 * Lets the Cocoa tests inspect and drive the shell view behind an opaque hosted component. The
 * functions that take a component cast it down first, and one of another kind yields default facts
 * or no action. The facts combine what the toolkit reports with what the X server says about the
 * peer's window, asked over a connection opened for that purpose.
 */
#include "tests/mac/cocoa/CocoaTestShellView.h"

#include "editor/product/ZvGroltEditorFactory.h"
#include "editor/product/ZvGroltUI.h"
#include "mac/au/ZvShell_AU_GUI.h"
#include "mac/cocoa/ZvCocoaHostedShellView.h"
#include "shells/gui/ZvShellParameterController.h"
#include "shells/gui/ZvShell_ViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace cocoatest
{
void installProductEditor() { installGroltEditor(); }

ShellViewFacts shellViewFacts(IZvCocoaHostedComponent* component, ZvShell_AU_GUI* glue)
{
    ShellViewFacts facts;
    // The cast also gives null for a null component, so callers may pass one and get the defaults
    // back.
    auto* hosted = dynamic_cast<ZvCocoaHostedShellView*>(component);
    if (hosted == nullptr)
        return facts;
    ZvShell_ViewComponent& view = hosted->getView();
    facts.isShellView = true;
    facts.shownByGlue = glue != nullptr && glue->getViewComponent() == &view && !glue->ownsViewComponent();
    facts.productEditor = dynamic_cast<ZvGroltUI*>(view.getHolder().getPlugInUI()) != nullptr;
    facts.containerWidth = view.getHolder().getWidth();
    facts.headerHeight = view.getHeader().getHeight();
    facts.containerHeight = facts.headerHeight + view.getHolder().getHeight();
    facts.onDesktop = view.isOnDesktop();
    // Without a peer the parent, position and viewable facts keep their zero and false defaults.
    if (juce::ComponentPeer* peer = view.getPeer())
    {
        ::Display* display = XOpenDisplay(nullptr);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // On X11 the peer's native handle is the window id carried in a pointer, hence the cast
        // through an integer.
        const auto window = ::Window(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
        XSync(display, False);
        if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
            facts.peerParent = parent;
        // Xlib allocates the child list for the caller, and leaves it null when the window has no
        // children.
        if (children != nullptr)
            XFree(children);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) != 0)
        {
            facts.x = attributes.x;
            facts.y = attributes.y;
            facts.viewable = attributes.map_state == IsViewable;
        }
        XCloseDisplay(display);
    }
    return facts;
}

void resizeEditor(IZvCocoaHostedComponent* component, int width, int height)
{
    if (auto* hosted = dynamic_cast<ZvCocoaHostedShellView*>(component))
        hosted->getView().setUIBounds({0, 0, width, height});
}

void beginEdit(IZvCocoaHostedComponent* component, std::uint32_t id, double value)
{
    if (auto* hosted = dynamic_cast<ZvCocoaHostedShellView*>(component))
    {
        // The gesture is begun but not ended here, so it is still open when the call returns.
        hosted->getView().getParameterController()->beginParameterGesture(id);
        hosted->getView().getParameterController()->setParameterValue(id, value);
    }
}
}
