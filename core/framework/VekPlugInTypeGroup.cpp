/*
 * Gives each new group one logo name and a fixed vendor name, whatever environment it gets.
 */
#include "core/framework/VekPlugInTypeGroup.h"

VekPlugInTypeGroup::VekPlugInTypeGroup(IVekPlugInEnvironment* environmentIn)
    : environment(environmentIn), logoNames { "ZvLogo_128x128ForDark.png" }
{
}

VekPlugInTypeGroup::~VekPlugInTypeGroup() = default;

std::string VekPlugInTypeGroup::getVendorName() const
{
    return "Corvane";
}
