#pragma once

// The view that holds an Audio Unit editor, as the editor glue sees it: only its frame size.
// Thread: the host's main thread.
class IZvAuHostView
{
public:
    virtual ~IZvAuHostView() = default;
    // Main thread: the view's new frame size in points, width first.
    virtual void setFrameSize(float width, float height) = 0;
};
