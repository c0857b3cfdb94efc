#pragma once

// A host's message loop on the test thread, through the toolkit's own dispatch only: its queue and the
// descriptors it finds ready, so no callback of a descriptor removed meanwhile is ever run.

#include <functional>

namespace shellgui
{
// Pumps until `done` holds; false when it never does within `limitMs` milliseconds (however busy the loop).
bool pumpUntil(const std::function<bool()>& done, int limitMs = 30000);
// Handles what is ready now.
void pumpPending();
}
