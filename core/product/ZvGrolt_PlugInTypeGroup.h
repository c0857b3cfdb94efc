#pragma once

// The product's entry into the framework: its type group (mono 'GRT1' at index 0, stereo 'GRT2' at index 1)
// and the module hooks that every shell and the AAX description call.
// Thread contract of the group: core/framework/IVekPlugInTypeGroup.h (message thread).

#include "core/framework/VekPlugInTypeGroup.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ZvGrolt_PlugInType;

class ZvGrolt_PlugInTypeGroup : public VekPlugInTypeGroup
{
public:
    static constexpr int kTypeCount = 2;

    explicit ZvGrolt_PlugInTypeGroup(IVekPlugInEnvironment* environment);
    // Deletes the types it made.
    ~ZvGrolt_PlugInTypeGroup() override;

    int getNumTypes() const override { return kTypeCount; }
    std::uint32_t getTypeCode(int index) const override;
    int findType(std::uint32_t typeCode) const override;
    // Made on first request and kept; nullptr outside 0 and 1 (or when it cannot be made).
    IVekPlugInType* getType(int index) override;
    std::uint32_t getManufacturerCode() const override;

private:
    std::unique_ptr<ZvGrolt_PlugInType> types[kTypeCount];
};

// Message thread: a new group for the shell's environment (may be null), owned by the caller.
// nullptr when it cannot be made.
IVekPlugInTypeGroup* createGroltPlugInTypeGroup(IVekPlugInEnvironment* environment);

// Any thread: the size in bytes of the coefficient packet of a configuration code (0 mono, 1 stereo; the
// upper 16 bits of the AAX stem format): 72 for both, 0 for any other code.
std::size_t groltCoefficientBlockSize(std::uint32_t configurationCode);

// Any thread: the size in bytes of the DSP state of a configuration code: 176 mono, 216 stereo, 0 else.
std::size_t groltDspStateSize(std::uint32_t configurationCode);
