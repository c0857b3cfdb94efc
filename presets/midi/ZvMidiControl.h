#pragma once

// Switches MIDI control on for the module: installs the event-source maker the core's createEventSource uses and
// the parameter-target registry hooks, and registers the release that empties the registry at unload (the MIDI
// input manager registers its own when it is first made). The shells call it before making a plug-in; calling
// it again is harmless.
//
// Threads: message thread (or the host thread that creates plug-ins).

void registerMidiControl();
