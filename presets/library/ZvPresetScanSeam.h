#pragma once

// The scan's test seam, kept out of the manager's interface.

#include "presets/ZvGenericPresetManager.h"

#include <functional>
#include <string>
#include <utility>

// beforeIdWrite, on the scan's thread, when an id-less file is about to get its id (with its path); ended, on the
// scan's thread, when a background scan has ended; stateRead, on the caller of takeFinishedScan, once it has read
// the scan's state.
enum class ZvPresetScanPoint
{
    beforeIdWrite,
    ended,
    stateRead
};

class ZvGenericPresetManagerTestAccess
{
public:
    // A scan takes the seam set when it starts.
    static void setScanSeam(ZvGenericPresetManager& manager,
                            std::function<void(ZvPresetScanPoint, const std::string& path)> seam)
    {
        manager.scanSeam = std::move(seam);
    }
};
