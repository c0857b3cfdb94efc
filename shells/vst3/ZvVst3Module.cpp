// The module's VST3 entry: GetPluginFactory with the audio class and the compatibility class. ModuleEntry
// and ModuleExit come from the platform layer; the exit hook registered here is step 5 of ZvModuleLifetime.h.
#include "shells/common/ZvVst3ClassInfo.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/vst3/ZvShellVST3.h"
#include "shells/vst3/ZvVst3PluginCompatibility.h"

#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "presets/midi/ZvMidiControl.h"

#include <atomic>
#include <mutex>

using namespace Steinberg;

namespace
{
// Held inside a function, so the text exists from its first use, whatever order static objects are
// built in. Every PluginCompatibility object reads this one string; until registerClasses stores
// the real text it is an empty JSON array.
std::string& jsonText()
{
    static std::string json = "[]";
    return json;
}

// True from the first GetPluginFactory call until the exit hook has run, so repeated calls add the
// hook once.
std::atomic<bool> exitHookRegistered{false};

void onModuleExit()
{
    {
        // The inner block drops the UI lock before shutdown() is called; the module objects are
        // released while it is still held.
        Zv::ZvModuleMessageThread::ScopedUiLock lock;
        releaseModuleObjects();
    }
    Zv::ZvModuleMessageThread::shutdown();
    jsonText() = "[]";
    // Cleared last, so that a GetPluginFactory call after an exit adds the hook again.
    exitHookRegistered.store(false);
}

constexpr const char* kVersion = "4.0.2.157";
constexpr const char* kSdkVersion = "VST 3.7.6";
const FUID kCompatibilityClassId(0x7A8EA518, 0xECA24036, 0x9AD492D1, 0x70AD04FB);

FUnknown* createVst3Processor(void* context)
{
    // Both calls come before the instance is made, and run again for each one the host creates.
    setFormatPlatformName("vst3");
    registerMidiControl();
    return ZvShellVST3::createInstance(context);
}

void registerClasses(CPluginFactory& factory)
{
    const Vst3ClassInfo info = buildVst3ClassInfo();
    // Stored before the class id is parsed, so the text is set even when the id turns out
    // unreadable.
    PluginCompatibility::setCompatibilityJson(info.compatibilityJson);
    FUID classId;
    // With an unreadable id neither class is registered, the compatibility class included.
    if (!classId.fromString(info.classId.c_str()))
    {
        logMessage(1, "ZvVst3Module: class id %s cannot be read\n", info.classId.c_str());
        return;
    }
    factory.registerClass(PClassInfo2(classId.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                                      "Zv Grolt", 0, info.subCategories.c_str(), "", kVersion, kSdkVersion),
                          createVst3Processor);
    factory.registerClass(PClassInfo2(kCompatibilityClassId.toTUID(), PClassInfo::kManyInstances,
                                      kPluginCompatibilityClass, "Zv Grolt", 1, "", "", kVersion, kSdkVersion),
                          PluginCompatibility::createInstance);
}
}

tresult PLUGIN_API PluginCompatibility::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPluginCompatibility, IPluginCompatibility)
    return FObject::queryInterface(iid, obj);
}

// Writes the bytes without a terminating zero. A short write counts as failure: for "[]", written
// must be 2, and 1 gives kResultFalse.
tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON(IBStream* stream)
{
    if (stream == nullptr)
        return kInvalidArgument;
    const std::string& json = compatibilityJson();
    int32 written = 0;
    return stream->write(const_cast<char*>(json.data()), int32(json.size()), &written) == kResultOk
                && written == int32(json.size())
             ? kResultOk
             : kResultFalse;
}

const std::string& PluginCompatibility::compatibilityJson() { return jsonText(); }

void PluginCompatibility::setCompatibilityJson(std::string json) { jsonText() = std::move(json); }

FUnknown* PluginCompatibility::createInstance(void*)
{
    // An exception must not cross into the host, so a failed construction becomes null.
    try
    {
        return static_cast<IPluginCompatibility*>(new PluginCompatibility());
    }
    catch (...)
    {
        return nullptr;
    }
}

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // exchange returns the previous value, so among concurrent first calls just one sees false and
    // adds the hook.
    if (!exitHookRegistered.exchange(true))
        Zv::Vst3::addModuleExitHook(onModuleExit);
    // A host that unloads the module without its exit: the module objects go before the toolkit.
    Zv::ZvModuleMessageThread::setUnloadRelease(&releaseModuleObjects);
    static const PFactoryInfo info("Corvane", "https://www.corvane.example", "mailto:support@corvane.example",
                                   PFactoryInfo::kUnicode);
    return Zv::Vst3::getModuleFactory(info, registerClasses);
}
