#pragma once

// The editor's top component that an Audio Unit Cocoa view carries: the shell's view (header over the
// product's editor) made for the view's glue and owned here, handed to the glue as a view it does not own.
// On this platform the toolkit's desktop peer is an X11 window, so the native parent (an NSView) is turned
// into the X11 window the peer joins by a resolver; a view that has no such window yet leaves the component
// off the desktop.
//
// Threads: the host's main thread.

#include "mac/cocoa/IZvCocoaHostedComponent.h"

#include <functional>
#include <memory>

class ZvShell_AU_GUI;
class ZvShell_ViewComponent;

class ZvCocoaHostedShellView final : public IZvCocoaHostedComponent
{
public:
    // Main thread: the native handle the toolkit's addToDesktop takes for `nativeParent`, nullptr for none.
    using ParentResolver = std::function<void*(void* nativeParent)>;

    // Main thread: makes the shell's view for `glue` (not owned) and hands it to the glue.
    ZvCocoaHostedShellView(ZvShell_AU_GUI& glue, ParentResolver resolver);
    // Main thread: the glue forgets the view, then the view goes (its open gestures end toward the host).
    ~ZvCocoaHostedShellView() override;

    void addToNativeParent(void* nativeParent) override;
    void updateHostContainerSize() override;
    // Main thread: nullptr: the toolkit's peer here is an X11 window, never an NSView.
    void* getPeerNativeView() override { return nullptr; }

    ZvShell_ViewComponent& getView() { return *view; }

private:
    ZvShell_AU_GUI& glue;
    ParentResolver resolver;
    std::unique_ptr<ZvShell_ViewComponent> view;
};
