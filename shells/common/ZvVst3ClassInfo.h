#pragma once

// The VST3 identity of the product: its class id, the class ids of earlier versions it replaces (as hosts
// see the VST2 versions through their VST2-to-VST3 migration), the compatibility JSON and the sub-categories.
// Used by the VST3 factory and by the VST2 shell's question for the VST3 class id.
// Any thread except the audio thread (allocates); builds of the product's identity touch the type group,
// so they run where the type group may be used (the host's loading or message thread).

#include <cstdint>
#include <set>
#include <string>

class IVekPlugInType;

struct Vst3ClassInfo
{
    std::string classId;                  // 32 upper-case hexadecimal digits, the FUID's four words in order
    std::string name;
    std::string subCategories;
    std::set<std::string> oldClassIds;    // 32 digits each, ascending
    std::string compatibilityJson;
};

// What the class info is derived from: the stereo type's code, VST3 class-id text, plain name and category bits.
struct Vst3TypeIdentity
{
    std::uint32_t typeCode = 0;
    std::string vst3ClassIdText;
    std::string name;
    int categoryFlags = 0;
};

// "%06X" of 'VST' (or 'VSE' with `variant`), "%08X" of the code, "%02X" of each of the first nine bytes of
// the name (00 past its end): 32 digits.
std::string vst3ClassIdFromVst2Id(std::uint32_t code, const std::string& name, bool variant);
// The same for the name with every white-space character removed, always with the 'VST' prefix.
std::string vst3ClassIdFromVst2IdCompact(std::uint32_t code, const std::string& name);

// The older VST2 unique id that a stereo type code replaces; 0 when there is none.
std::uint32_t oldVst2IdOf(std::uint32_t stereoTypeCode);

// The class info of a type identity.
Vst3ClassInfo buildVst3ClassInfo(const Vst3TypeIdentity& identity);
// The identity of a plug-in type.
Vst3TypeIdentity vst3IdentityOf(const IVekPlugInType& type);
// The class info of the product: its type group's stereo type (index 1), the group deleted afterwards.
Vst3ClassInfo buildVst3ClassInfo();
