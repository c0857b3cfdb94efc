#pragma once

// The product's static descriptor tables, indexed by channel count - 1 (0 mono, 1 stereo).
// Constant data: any thread.

#include "core/parameters/VekPlugInParameter.h"

inline constexpr int groltConfigurationCount = 2;

extern const VekPlugInParameter groltParameters[15];
extern const VekPlugInParameterGroup groltParameterGroups[1];
inline constexpr int groltParameterGroupCount = 1;
extern const VekPlugInMeter groltMonoMeters[2];
extern const VekPlugInMeter groltStereoMeters[3];

extern const VekPlugInParameter* const groltParameterTables[groltConfigurationCount];
extern const int groltParameterCounts[groltConfigurationCount];
extern const VekPlugInMeter* const groltMeterTables[groltConfigurationCount];
extern const int groltMeterCounts[groltConfigurationCount];
