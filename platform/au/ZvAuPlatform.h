#pragma once

// Our Audio Unit stand-in layer (test-only): types and records, the Core Foundation model, the base classes
// and the host services. No SDK exists here.

#include "platform/au/AUBase.h"
#include "platform/au/AUComponent.h"
#include "platform/au/AUCoreFoundation.h"
#include "platform/au/AUHostServices.h"
#include "platform/au/AUTypes.h"
