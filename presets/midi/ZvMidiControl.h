#pragma once

// Switches MIDI control on for the module: installs the event-source maker the core's createEventSource uses and
// the parameter-target registry hooks, and registers the release that empties the registry at unload (the MIDI
// input manager registers its own when it is first made). The shells call it before making a plug-in; the maker
// and the hooks are installed by the first call only.
//
// Threads: any; hosts may make plug-ins on several threads at once.

void registerMidiControl();
