/*
 * Lists the product's two variants, builds each on demand and reports the memory sizes of both
 * layouts. One code table fixes the order for lookups by index and by code. Each type gets a
 * pointer to its group and asks it for the manufacturer code while being constructed.
 */
#include "core/product/ZvGrolt_PlugInTypeGroup.h"

#include "core/product/Grolt.h"
#include "core/product/ZvGrolt_PlugInType.h"
#include "core/text/ZvTextUtilities.h"

#include <exception>

namespace
{
// If kTypeCount grows without a new code here, the extra entry is 0 and findType(0) would match
// it.
constexpr std::uint32_t kTypeCodes[ZvGrolt_PlugInTypeGroup::kTypeCount] = {fourCC("GRT1"), fourCC("GRT2")};
}

ZvGrolt_PlugInTypeGroup::ZvGrolt_PlugInTypeGroup(IVekPlugInEnvironment* environmentIn)
    : VekPlugInTypeGroup(environmentIn)
{
}

// Defined here because deleting the types needs the complete ZvGrolt_PlugInType, which the header
// only forward-declares.
ZvGrolt_PlugInTypeGroup::~ZvGrolt_PlugInTypeGroup() = default;

std::uint32_t ZvGrolt_PlugInTypeGroup::getTypeCode(int index) const
{
    return index >= 0 && index < kTypeCount ? kTypeCodes[index] : 0;
}

int ZvGrolt_PlugInTypeGroup::findType(std::uint32_t typeCode) const
{
    for (int index = 0; index < kTypeCount; ++index)
        if (kTypeCodes[index] == typeCode)
            return index;
    return -1;
}

IVekPlugInType* ZvGrolt_PlugInTypeGroup::getType(int index)
{
    if (index < 0 || index >= kTypeCount)
        return nullptr;
    if (!types[index])
    {
        try
        {
            // The slot is assigned only after construction succeeds, so a failure leaves it empty
            // and the next request tries again.
            types[index] = std::make_unique<ZvGrolt_PlugInType>(this, environment, kTypeCodes[index]);
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }
    return types[index].get();
}

std::uint32_t ZvGrolt_PlugInTypeGroup::getManufacturerCode() const { return fourCC("ZVL "); }

IVekPlugInTypeGroup* createGroltPlugInTypeGroup(IVekPlugInEnvironment* environment)
{
    try
    {
        return new ZvGrolt_PlugInTypeGroup(environment);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

std::size_t groltCoefficientBlockSize(std::uint32_t configurationCode)
{
    // Both layouts use the same coefficient struct, so codes 0 and 1 share one answer.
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
