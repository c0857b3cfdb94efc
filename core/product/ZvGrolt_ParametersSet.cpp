#include "core/product/ZvGrolt_ParametersSet.h"

#include "core/product/ZvGrolt_ParameterTable.h"
#include "core/product/ZvGrolt_ParameterValues.h"
#include "core/text/ZvTextUtilities.h"

namespace Zv
{
namespace
{
bool isConfiguration(int index) { return index >= 1 && index <= groltConfigurationCount; }

template <typename T>
T tableOf(int index, const T (&tables)[groltConfigurationCount], T none)
{
    return isConfiguration(index) ? tables[index - 1] : none;
}
}

ZvGrolt_ParametersSet::ZvGrolt_ParametersSet(int configuration)
    : ZvParameterSet(tableOf(configuration, groltParameterTables, static_cast<const VekPlugInParameter*>(nullptr)),
                     tableOf(configuration, groltParameterCounts, 0), groltParameterGroups,
                     groltParameterGroupCount,
                     tableOf(configuration, groltMeterTables, static_cast<const VekPlugInMeter*>(nullptr)),
                     tableOf(configuration, groltMeterCounts, 0), 0, 0),
      configurationIndex(configuration)
{
    setGenericPresets(true);
    addCompatibleProduct(fourCC("ZVL "), fourCC("GRLT"));
}

IZvParameterValues* ZvGrolt_ParametersSet::createParameterValues()
{
    if (!isConfiguration(configurationIndex))
        return nullptr;
    return new ZvGrolt_ParameterValues(this, 44100.0, configurationIndex);
}
}
