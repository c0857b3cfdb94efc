#pragma once

// The base implementation of IVekPlugInTypeGroup (thread contract there): no types, the manufacturer code
// '????', the vendor name and the maker's logo. A derived group offers its types and owns them.

#include "core/framework/IVekPlugInTypeGroup.h"

#include <cstdint>
#include <string>
#include <vector>

class IVekPlugInEnvironment;

class VekPlugInTypeGroup : public IVekPlugInTypeGroup
{
public:
    // The environment is not owned and may be null; the group hands it to the types it makes.
    explicit VekPlugInTypeGroup(IVekPlugInEnvironment* environment);
    ~VekPlugInTypeGroup() override;

    VekPlugInTypeGroup(const VekPlugInTypeGroup&) = delete;
    VekPlugInTypeGroup& operator=(const VekPlugInTypeGroup&) = delete;

    static constexpr std::uint32_t kUnknownManufacturerCode = 0x3F3F3F3Fu; // '????'

    int getNumTypes() const override { return 0; }
    std::uint32_t getTypeCode(int) const override { return 0; }
    // -1: the base has no types, so no code is known.
    int findType(std::uint32_t) const override { return -1; }
    IVekPlugInType* getType(int) override { return nullptr; }
    std::uint32_t getManufacturerCode() const override { return kUnknownManufacturerCode; }
    std::string getVendorName() const override;
    std::vector<std::string> getLogoNames() const override { return logoNames; }

    IVekPlugInEnvironment* getEnvironment() const { return environment; }

protected:
    IVekPlugInEnvironment* environment;
    std::vector<std::string> logoNames;
};
