#pragma once

// The editor's top component that an Audio Unit Cocoa view carries: the shell's view (header over the
// product's editor) made for the view's glue and owned here, handed to the glue as a view it does not own.
// On this platform the toolkit's desktop peer is an X11 window and an NSView has none of its own: a resolver
// turns the native parent into the X11 window of the NSView's window and the view's place in it; while the
// NSView is in no window the component stays off the desktop.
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
    // Where the toolkit's peer goes: the handle addToDesktop takes (nullptr: nowhere) and the top-left corner.
    struct NativeParent
    {
        void* handle = nullptr;
        int x = 0;
        int y = 0;
    };
    // Main thread: where the peer goes for `nativeParent`.
    using ParentResolver = std::function<NativeParent(void* nativeParent)>;

    // Main thread: makes the shell's view for `glue` (not owned) and hands it to the glue.
    ZvCocoaHostedShellView(ZvShell_AU_GUI& glue, ParentResolver resolver);
    // Main thread: the glue forgets the view, then the view goes (its open gestures end toward the host).
    ~ZvCocoaHostedShellView() override;

    // Main thread: joins the resolved window (again when it changed); leaves the desktop when there is none.
    void addToNativeParent(void* nativeParent) override;
    void updateHostContainerSize() override;
    // Main thread: nullptr: the toolkit's peer here is an X11 window, never an NSView.
    void* getPeerNativeView() override { return nullptr; }

    ZvShell_ViewComponent& getView() { return *view; }

private:
    ZvShell_AU_GUI& glue;
    ParentResolver resolver;
    std::unique_ptr<ZvShell_ViewComponent> view;
    void* attachedTo = nullptr;
};
