#pragma once

// A host's message loop on the test thread: the toolkit's queue and every registered descriptor, with the
// events already read into a connection's queue handled too (they make no descriptor readable).

#include <functional>

namespace shellgui
{
// Pumps until `done` holds; false when it never does within `rounds` waits of at most 10 ms for an event.
bool pumpUntil(const std::function<bool()>& done, int rounds = 3000);
// Handles what is queued now.
void pumpPending();
}
