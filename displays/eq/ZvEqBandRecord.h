#pragma once

// One band of the EQ display: handle pixels (centre, upper and lower bandwidth edge), colour 0..1 and the
// band's filter record: a second-order section (normal mode) or an FIR band (FIR mode); the other is null.
//
// Thread: message thread only.

#include "displays/maths/FilterDesignRecords.h"

#include <cstdint>
#include <memory>

struct ZvEqBandRecord
{
    int32_t x = 0, y = 0;
    int32_t upperX = 0, upperY = 0;
    int32_t lowerX = 0, lowerY = 0;
    double colour[4] = {1.0, 1.0, 1.0, 1.0};
    std::unique_ptr<VekSectionRecord> filter;
    std::unique_ptr<FirBandRecord> fir;
};
