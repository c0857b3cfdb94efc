#pragma once

// The Audio Unit's entry into the module: the component factory the system's component registry calls. It
// answers one new plug-in block (open, close, the effect lookup with the process selector, the construct and
// destruct hooks of ZvShellAU, room for one ZvShellAU); the block's close frees it.
//
// Threads: the host's main thread.

#include "platform/au/ZvAuPlatform.h"

extern "C" AudioComponentPlugInInterface* ZvShellAUFactory(const AudioComponentDescription* description);
