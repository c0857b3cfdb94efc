#pragma once

// The editor glue of one Audio Unit Cocoa view: ZvShell_AU_GUI whose host view is that NSView, so the
// glue's container size reaches the view's setFrameSize:.
//
// Threads: the host's main thread.

#include "mac/au/IZvAuHostView.h"
#include "mac/au/ZvShell_AU_GUI.h"

// The host view comes first so that it exists when the glue is given it.
class ZvCocoaAUViewGlue final : private IZvAuHostView, public ZvShell_AU_GUI
{
public:
    // Main thread: `nsView` is the Cocoa view that owns this glue (not retained).
    ZvCocoaAUViewGlue(void* nsView, AudioUnit audioUnit);

private:
    void setFrameSize(float width, float height) override;

    void* nsView;
};
