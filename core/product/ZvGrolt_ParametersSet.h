#pragma once

// The product's parameter set: the fifteen parameters of the descriptor table plus "AB Blend", the meters of
// one channel layout, generic preset records, and ('ZVL ', 'GRLT') as a compatible product so that preset
// records of either layout are accepted. Thread contract: core/parameters/IZvParameterSet.h.

#include "core/parameters/ZvParameterSet.h"

namespace Zv
{
class ZvGrolt_ParametersSet : public ZvParameterSet
{
public:
    // configurationIndex: 1 mono, 2 stereo. Any other index gives a set without tables (no parameters but
    // "AB Blend", no meters) that makes no values object.
    explicit ZvGrolt_ParametersSet(int configurationIndex);

    int getConfigurationIndex() const { return configurationIndex; }

    // Message thread: a new Zv::ZvGrolt_ParameterValues (this set, 44100 Hz, the configuration index), owned
    // by the caller; nullptr for a set without tables.
    IZvParameterValues* createParameterValues() override;

private:
    int configurationIndex;
};
}
