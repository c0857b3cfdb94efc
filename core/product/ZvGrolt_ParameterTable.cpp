#include "core/product/ZvGrolt_ParameterTable.h"

#include "core/parameters/ZvParameterText.h"
#include "core/text/ZvTextUtilities.h"

namespace
{
const char* const kBypassNames[] = {"Engaged", "Bypass", nullptr};
const char* const kEnableNames[] = {"Disabled", "Enabled", nullptr};
const char* const kGroupLabels[] = {"Main"};

constexpr VekPlugInParameter row(const char* name, std::uint32_t id, const char* unit, const char* const* names,
                                 VekFormatValueCallback text, VekFormatValueCallback textWithUnit, double min,
                                 double max, double def, std::int32_t taper, double fine, std::int32_t style,
                                 double skew)
{
    return VekPlugInParameter{name,  names, unit, text, textWithUnit, min, max, def, taper, fine, 1.0, id, 0, 0,
                              nullptr, 0, 1, style, nullptr, skew, 0};
}

constexpr VekPlugInParameter bypassRow(const char* name, std::uint32_t id)
{
    return row(name, id, "", kBypassNames, formatBypassValue, formatBypassValue, 0, 1, 0, kVekTaperStepped, 1.0,
               kVekDisplayList, 0);
}

constexpr VekPlugInParameter switchRow(const char* name, std::uint32_t id, double def)
{
    return row(name, id, "", kEnableNames, nullptr, nullptr, 0, 1, def, kVekTaperStepped, 1.0, kVekDisplayList, 0);
}

constexpr VekPlugInParameter siRow(const char* name, std::uint32_t id, const char* unit, double min, double max,
                                   double def, std::int32_t taper, std::int32_t style, double skew)
{
    return row(name, id, unit, nullptr, formatSiValue, formatSiValueWithUnit, min, max, def, taper, 0.01, style,
               skew);
}
}

constinit const VekPlugInParameter groltParameters[15] = {
    bypassRow("Master Bypass", fourCC("mbyp")),
    siRow("Osc 1 Attack Frequency", fourCC("afre"), "Hz", 1, 440, 100, kVekTaperLogarithmic, kVekDisplayFrequency, 0),
    siRow("Osc 1 Sustain Frequency", fourCC("sfre"), "Hz", 1, 440, 60, kVekTaperLogarithmic, kVekDisplayFrequency, 0),
    switchRow("Osc 1 Enable", fourCC("osc1"), 1),
    siRow("Osc 1 Mix Gain", fourCC("mgan"), "dB", -60, 6, 0, kVekTaperLogarithmic1000, kVekDisplayDecibel, 3.0),
    siRow("Osc 2 Attack Frequency", fourCC("dafr"), "Hz", 1, 440, 200, kVekTaperLogarithmic, kVekDisplayFrequency, 0),
    siRow("Osc 2 Sustain Frequency", fourCC("dsfr"), "Hz", 1, 440, 120, kVekTaperLogarithmic, kVekDisplayFrequency, 0),
    switchRow("Osc 2 Enable", fourCC("osc2"), 1),
    siRow("Osc 2 Mix Gain", fourCC("dmgn"), "dB", -60, 6, -12, kVekTaperLogarithmic1000, kVekDisplayDecibel, 3.0),
    siRow("Envelope Attack", fourCC("attk"), "ms", 1, 100, 2, kVekTaperLogarithmic1000, kVekDisplayTime, 0.33),
    siRow("Envelope Release", fourCC("rlse"), "ms", 5, 1000, 140, kVekTaperLogarithmic1000, kVekDisplayTime, 0.33),
    siRow("Pitch Attack", fourCC("patt"), "ms", 1, 100, 2, kVekTaperLogarithmic1000, kVekDisplayTime, 0.33),
    siRow("Pitch Release", fourCC("prls"), "ms", 5, 1000, 140, kVekTaperLogarithmic1000, kVekDisplayTime, 0.33),
    siRow("Wet/Dry", fourCC("wetd"), "%", 0, 100, 100, kVekTaperLinear, kVekDisplayPercent, 0),
    siRow("Output Gain", fourCC("gain"), "dB", -24, 24, 0, kVekTaperLinear, kVekDisplayDecibel, 0),
};

constinit const VekPlugInParameterGroup groltParameterGroups[1] = {{"", 1, kGroupLabels}};

constinit const VekPlugInMeter groltMonoMeters[2] = {
    {"Out", fourCC("out "), 0, 0, 1, 0, 0},
    {"Pitches", fourCC("ptch"), 0, 0, 6, 0, 0},
};

constinit const VekPlugInMeter groltStereoMeters[3] = {
    {"OutL", fourCC("out "), 0, 0, 1, 0, 0},
    {"OutR", fourCC("out2"), 0, 0, 1, 1, 0},
    {"Pitches", fourCC("ptch"), 0, 0, 6, 0, 0},
};

const VekPlugInParameter* const groltParameterTables[groltConfigurationCount] = {groltParameters, groltParameters};
const int groltParameterCounts[groltConfigurationCount] = {15, 15};
const VekPlugInMeter* const groltMeterTables[groltConfigurationCount] = {groltMonoMeters, groltStereoMeters};
const int groltMeterCounts[groltConfigurationCount] = {2, 3};
