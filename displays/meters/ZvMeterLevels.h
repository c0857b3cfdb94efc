#pragma once

// The levels one meter bar shows (powers, 1.0 full scale): filled by the meter widget from the plug-in's
// meter record, read (and at hold expiry partly cleared) by the renderer.
//
// Thread: message thread only.

#include <cstdint>

struct ZvMeterLevels
{
    float peakHoldInput = 0.0f; // a second source of held peak
    float rmsHoldInput = 0.0f;  // a second source of held RMS
    float peak = 0.0f;
    float rms = 0.0f;
    float average = 0.0f;
    float spare = 0.0f;             // kept 0 here; cleared at hold expiry
    std::int32_t spareCount = 0;    // kept 0 here; cleared at hold expiry
    std::int32_t overCount = 0;     // meter updates that found the peak at or above full scale
    float reserved[4] = {};         // kept 0 here; compared with the others

    bool operator==(const ZvMeterLevels&) const = default;

    // Clears the hold inputs and the counters: a click on the meter.
    void reset()
    {
        peakHoldInput = rmsHoldInput = 0.0f;
        spare = 0.0f;
        spareCount = 0;
        overCount = 0;
    }
};
