/*
 * Makes a temporary type group, reads the stereo type's identity from it and passes that to the
 * class-info builder.
 */
#include "shells/common/ZvVst3ClassInfo.h"

#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"

#include <memory>

Vst3TypeIdentity vst3IdentityOf(const IVekPlugInType& type)
{
    return {type.getTypeCode(), type.getVst3ClassIdText(), type.getName(0), type.getCategoryFlags()};
}

Vst3ClassInfo buildVst3ClassInfo()
{
    std::unique_ptr<IVekPlugInTypeGroup> group(createGroltPlugInTypeGroup(nullptr));
    IVekPlugInType* type = group == nullptr ? nullptr : group->getType(1);
    // Without a type, the default identity gives 565354 followed by 26 zeros and the sub-category
    // "Fx".
    if (type == nullptr)
        return buildVst3ClassInfo(Vst3TypeIdentity{});
    return buildVst3ClassInfo(vst3IdentityOf(*type));
}
