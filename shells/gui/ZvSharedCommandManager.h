#pragma once

// The process-wide command manager through which popup command menus invoke their commands.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// Message thread: created on first call, the same object afterwards; deleted at module exit.
juce::ApplicationCommandManager& getSharedCommandManager();
