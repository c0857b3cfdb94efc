#pragma once

// Our stand-in for the Cocoa UI protocol of Audio Unit views (Objective-C; include from .mm files only): a
// host asks a view factory conforming to it for the unit's editor view.
//
// Threads: the host's main thread.

#import <AppKit/AppKit.h>

#include "platform/au/AUTypes.h"

@protocol AUCocoaUIBase
// The protocol's version the factory speaks (0).
- (unsigned)interfaceVersion;
// A new autoreleased view for the unit, sized as the host prefers.
- (NSView*)uiViewForAudioUnit:(AudioUnit)unit withSize:(NSSize)size;
@end
