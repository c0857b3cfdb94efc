#pragma once

// The object of the factory's "Plugin Compatibility Class": hands a host the JSON that names the class ids
// of earlier versions the audio class replaces. Host's loading thread.

#include "platform/vst3/ZvVst3Platform.h"

#include <string>

class PluginCompatibility final : public Steinberg::FObject, public Steinberg::IPluginCompatibility
{
public:
    ZV_VST3_OBJECT_METHODS(PluginCompatibility, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    // Writes compatibilityJson() without terminator; kResultOk, kInvalidArgument for a null stream.
    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) override;

    // The module's compatibility JSON: "[]" until the factory is built.
    static const std::string& compatibilityJson();
    static void setCompatibilityJson(std::string json);

    // Factory create function: a new object as its IPluginCompatibility face.
    static Steinberg::FUnknown* createInstance(void* context);
};
