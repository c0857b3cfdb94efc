#pragma once

// The tables shared by the level meters and the scales beside them: the tick marks (power values,
// 10^(-dB/10), labelled with the level below full scale) and the five display ranges. Both come from the
// module's constant tables ("Vek Front Panel" scale and the band rows), built at load.
//
// Thread: any (constant after load).

#include "core/framework/ZvModuleConstants.h"

#include <cstdint>

struct ZvMeterTickTable
{
    const ZvMeterTick* ticks;
    std::int32_t flag;  // 1: tick values are absolute powers
    std::int32_t count;
};

struct ZvMeterRange
{
    float max;             // the value at the far end of the bar
    float min;             // the value at the near end under the ratio law
    std::uint8_t ratioLaw; // 0 logarithmic-offset law, 1 ratio law
};

inline constexpr int kMeterRangeCount = 5;

const ZvMeterTickTable& meterTickTable();
// Rows 0..4 ("54 dB" .. "3 dB"); an index outside gives row 0.
ZvMeterRange meterRangeTable(int index);
// "54 dB", "24 dB", "12 dB", "6 dB", "3 dB" and "Set the meter display range to ..."; "" outside.
const char* meterRangeMenuText(int index);
const char* meterRangeHelpText(int index);
