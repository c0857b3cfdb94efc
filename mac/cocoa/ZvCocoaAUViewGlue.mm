#include "mac/cocoa/ZvCocoaAUViewGlue.h"

#import <AppKit/AppKit.h>

ZvCocoaAUViewGlue::ZvCocoaAUViewGlue(void* view, AudioUnit audioUnit)
    : ZvShell_AU_GUI(static_cast<IZvAuHostView*>(this), audioUnit), nsView(view)
{
}

void ZvCocoaAUViewGlue::setFrameSize(float width, float height)
{
    [static_cast<NSView*>(nsView) setFrameSize:NSMakeSize(width, height)];
}
