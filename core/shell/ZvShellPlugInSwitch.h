#pragma once

// A shell's change of plug-in type (mono to stereo and back): the new plug-in is made first, with the old
// plug-in's state captured as a preset record; only then is the old one replaced, so a type that makes no
// plug-in changes nothing. Message thread (allocates).

#include "presets/record/ZvGenericPreset.h"

#include <optional>

class IVekPlugIn;
class IVekPlugInEnvironment;
class IVekPlugInProcessingHost;
class IVekPlugInType;

class ZvShellPlugInSwitch
{
public:
    // Makes a plug-in of `type` and captures the state of `current` (may be null). False when the type made
    // none: then nothing changed and commit() must not be called.
    bool prepare(IVekPlugInType& type, IVekPlugIn* current, IVekPlugInEnvironment* environment,
                 IVekPlugInProcessingHost* processingHost);

    // Destroys `current`, puts the new plug-in in its place, attaches it to the processing host and applies the
    // captured state. The caller makes sure the audio thread is not inside `current`.
    void commit(IVekPlugIn*& current, IVekPlugInProcessingHost* processingHost);

private:
    IVekPlugIn* created = nullptr;
    std::optional<ZvGenericPreset> record;
};
