#pragma once

// Pieces of the dialog and picker tests: running what the toolkit queued (clicks, dismissals, the modal
// manager's clean-up) on the test's own thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace zvdialogtest
{
// Delivers every message queued so far (and those they queue), then returns.
inline void pump()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {}
}
} // namespace zvdialogtest
