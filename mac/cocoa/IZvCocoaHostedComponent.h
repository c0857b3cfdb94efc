#pragma once

// What the Audio Unit's Cocoa view needs of the editor's top component that it carries: attach the
// component's desktop peer into the view, size the host container to the editor, and the peer's own native
// view. The view owns the component and deletes it before the glue.
//
// Threads: the host's main thread.

class IZvCocoaHostedComponent
{
public:
    virtual ~IZvCocoaHostedComponent() = default;
    // Main thread: the component goes onto the desktop as a child of `nativeParent` (an NSView), no style flags.
    virtual void addToNativeParent(void* nativeParent) = 0;
    // Main thread: asks the glue to size the view to the editor (height first).
    virtual void updateHostContainerSize() = 0;
    // Main thread: the desktop peer's native view (an NSView), nullptr while the component has no peer.
    virtual void* getPeerNativeView() = 0;
};
