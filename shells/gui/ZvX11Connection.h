#pragma once

// The module's X connections, made safe in a host's process: the toolkit's connection is opened only after
// the window-manager atoms its windows use exist (a bare X server has none), and an X error on any of the
// module's connections (a window the host destroyed first, say) is logged and never reaches the process's
// error handler, which a host may make fatal. The trap belongs to the connection, so it goes with it.
//
// Threads: prepareToolkitDisplay on the message thread or under the module's UI lock; trapErrors on any
// thread that owns the connection.

struct _XDisplay;

class ZvX11Connection
{
public:
    // Opens the toolkit's connection when needed, with the atoms made first, and traps its errors; false
    // without an X server.
    static bool prepareToolkitDisplay();
    // Errors on `display` from now on are logged (the first few) and swallowed; nothing for null.
    static void trapErrors(::_XDisplay* display);
    // Message thread: runs the toolkit's X callback when its connection holds events Xlib has read already
    // (a round trip outside that callback drains the socket, so its descriptor never wakes for them); false
    // when there were none. prepareToolkitDisplay hands it to the module's message loop.
    static bool dispatchQueuedEvents();
};
