/*
 * Serves the tick marks and display ranges of the meters from the module's constant tables. Menu
 * and help texts are picked by the same index as the band row, so both text arrays must keep the
 * row order.
 */
#include "displays/meters/ZvMeterTables.h"

namespace
{
constexpr const char* kMenuTexts[kMeterRangeCount] = { "54 dB", "24 dB", "12 dB", "6 dB", "3 dB" };
constexpr const char* kHelpTexts[kMeterRangeCount] = {
    "Set the meter display range to 54 dB", "Set the meter display range to 24 dB",
    "Set the meter display range to 12 dB", "Set the meter display range to 6 dB",
    "Set the meter display range to 3 dB"
};
}

const ZvMeterTickTable& meterTickTable()
{
    static const ZvMeterTickTable table = [] {
        const ZvMeterScale* scale = findMeterScale("Vek Front Panel");
        return ZvMeterTickTable{ scale->ticks, scale->flag, scale->tickCount };
    }();
    return table;
}

ZvMeterRange meterRangeTable(int index)
{
    // An index of 7 or -1 reads row 0 here, whereas the text functions answer it with an empty
    // string.
    if (index < 0 || index >= kMeterRangeCount)
        index = 0;
    const ZvBandRow& row = bandTable()[index];
    return { row.ratio, row.level, row.flag };
}

const char* meterRangeMenuText(int index)
{
    return index >= 0 && index < kMeterRangeCount ? kMenuTexts[index] : "";
}

const char* meterRangeHelpText(int index)
{
    return index >= 0 && index < kMeterRangeCount ? kHelpTexts[index] : "";
}
