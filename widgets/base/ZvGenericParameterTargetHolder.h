#pragma once

// Something that carries the MIDI-learn targets of its parameters (not owned).
//
// Threads: message thread only.

#include <vector>

class ZvGenericParameterTarget;

class ZvGenericParameterTargetHolder
{
public:
    virtual ~ZvGenericParameterTargetHolder() = default;

    // Message thread: a copy of the holder's targets.
    virtual std::vector<ZvGenericParameterTarget*> getParameterTargets() = 0;
};
