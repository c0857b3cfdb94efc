#pragma once

// The toolkit and a product Audio Unit for the Cocoa tests, behind plain functions (toolkit and shell headers
// do not compile as Objective-C++).

#include "platform/au/AUTypes.h"

class IVekPlugIn;

namespace cocoatest
{
// Keeps the toolkit's GUI initialised while it lives.
void* newToolkitScope();
void deleteToolkitScope(void* scope);

// A product unit made and post-constructed as a host does.
AudioUnit newUnit();
void deleteUnit(AudioUnit unit);
IVekPlugIn* plugInOf(AudioUnit unit);
}
