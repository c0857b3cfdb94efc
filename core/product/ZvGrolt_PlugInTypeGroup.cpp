#include "core/product/ZvGrolt_PlugInTypeGroup.h"

#include "core/product/Grolt.h"

std::size_t groltCoefficientBlockSize(std::uint32_t configurationCode)
{
    return configurationCode <= 1 ? sizeof(GroltCoefficients) : 0;
}

std::size_t groltDspStateSize(std::uint32_t configurationCode)
{
    switch (configurationCode)
    {
    case 0:
        return sizeof(Grolt<1, float>);
    case 1:
        return sizeof(Grolt<2, float>);
    default:
        return 0;
    }
}
