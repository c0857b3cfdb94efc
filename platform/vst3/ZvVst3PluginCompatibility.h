#pragma once

#include "platform/vst3/ZvVst3Sdk.h"

namespace Steinberg
{
// Class category of a factory class that tells a host which older class ids a plug-in class replaces.
constexpr const char8* kPluginCompatibilityClass = "Plugin Compatibility Class";

// Offered by the objects of a "Plugin Compatibility Class". Host's loading thread.
class IPluginCompatibility : public FUnknown
{
public:
    // Writes the compatibility description (a JSON array, UTF-8, no terminator) into the stream.
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;

    static const FUID iid;
};

// Written from memory of the public interface description; see ZvVst3InterfaceIds.cpp.
DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
}
