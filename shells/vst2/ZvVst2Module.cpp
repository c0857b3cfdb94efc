// The module's VST2 entry: VSTPluginMain, and main for older Linux hosts that look for that name. How the module
// starts and ends: shells/common/ZvModuleLifetime.h.
#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "platform/vst2/ZvVst2Abi.h"
#include "presets/midi/ZvMidiControl.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/vst2/ZvShellVST.h"

using Zv::Vst2::Effect;
using Zv::Vst2::HostCallback;

namespace
{
Effect* createForHost(HostCallback host)
{
    if (host == nullptr)
        return nullptr;
    try
    {
        if (host(nullptr, Zv::Vst2::HostOpcode::version, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        registerMidiControl();
        // A host that unloads the module with instances open: their module objects go before the toolkit.
        Zv::ZvModuleMessageThread::setUnloadRelease(&releaseModuleObjects);
        ZvShellVST* shell = createEffectInstance(host);
        return shell == nullptr ? nullptr : shell->getEffect();
    }
    catch (...)
    {
        return nullptr;
    }
}
}

extern "C" __attribute__((visibility("default"))) Effect* VSTPluginMain(HostCallback host)
{
    return createForHost(host);
}

// A C++ function cannot be called main; the assembler name gives the symbol.
extern "C" __attribute__((visibility("default"))) Effect* zvVst2MainEntry(HostCallback host) __asm__("main");
extern "C" Effect* zvVst2MainEntry(HostCallback host) { return createForHost(host); }
