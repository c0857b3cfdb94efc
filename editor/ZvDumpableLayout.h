#pragma once

// The face of an editor that can print its layout as the source text of a control-area table.
//
// Threads: message thread only.

class ZvDumpableLayout
{
public:
    // Message thread: prints the layout to standard output.
    virtual void DumpLayout() = 0;
    virtual ~ZvDumpableLayout() = default;
};
