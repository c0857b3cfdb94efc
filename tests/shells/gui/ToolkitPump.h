#pragma once

// A host's message loop on the test thread, through the toolkit's own dispatch only: its queue and the
// descriptors it finds ready, so no callback of a descriptor removed meanwhile is ever run.

#include <functional>

namespace shellgui
{
// Pumps until `done` holds; false when it never does within `rounds` waits of at most 10 ms for an event.
bool pumpUntil(const std::function<bool()>& done, int rounds = 3000);
// Handles what is ready now.
void pumpPending();
}
