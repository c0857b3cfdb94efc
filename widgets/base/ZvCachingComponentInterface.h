#pragma once

// A component that widgets render their cached backgrounds from; it is told while such a render runs, so that
// it can leave out what must not be frozen into a cache.
//
// Threads: message thread only.

class ZvCachingComponentInterface
{
public:
    virtual ~ZvCachingComponentInterface() = default;

    // Message thread: set while a widget renders its cache from this component.
    virtual void SetRenderingCache(bool rendering) { renderingCache = rendering; }
    // Message thread.
    virtual bool IsRenderingCache() const { return renderingCache; }

private:
    bool renderingCache = false;
};
