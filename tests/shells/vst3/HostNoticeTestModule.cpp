// The test module's own part: the VST3, VST2 and AAX faces of the product, plus entries through which a test host
// reaches the plug-in behind an instance and runs work on the module's message thread, as the editor and
// MIDI control do.
#include "core/messaging/ZvPortableMessage.h"
#include "platform/vst2/ZvVst2Effect.h"
#include "shells/aax/ZvShell_EffectParameters.h"
#include "shells/common/ZvModuleMessageThread.h"
#include "shells/vst2/ZvShellVSTEffectBase.h"
#include "shells/vst3/ZvShellVST3.h"

#include <juce_events/juce_events.h>

#define ZV_TEST_EXPORT extern "C" __attribute__((visibility("default")))

ZV_TEST_EXPORT IVekPlugIn* zvTestVst3PlugIn(Steinberg::Vst::IComponent* component)
{
    auto* shell = dynamic_cast<ZvShellVST3*>(component);
    return shell == nullptr ? nullptr : shell->getPlugIn();
}

ZV_TEST_EXPORT IVekPlugIn* zvTestVst2PlugIn(Zv::Vst2::Effect* effect)
{
    auto* shell = dynamic_cast<ZvShellVSTEffectBase*>(Zv::Vst2::ZvVst2Effect::fromEffect(effect));
    return shell == nullptr ? nullptr : shell->getPlugIn();
}

ZV_TEST_EXPORT IVekPlugIn* zvTestAaxPlugIn(AAX_CEffectParameters* effect)
{
    auto* shell = dynamic_cast<ZvShell_EffectParameters*>(effect);
    return shell == nullptr ? nullptr : shell->getPlugIn();
}

// Runs fn(arg) on the module's message thread under its UI lock and returns when it has run.
ZV_TEST_EXPORT void zvTestOnMessageThread(void (*fn)(void*), void* arg)
{
    struct Call
    {
        void (*fn)(void*);
        void* arg;
    } call{fn, arg};
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* c) -> void* {
            Zv::ZvModuleMessageThread::ScopedUiLock lock;
            auto* work = static_cast<Call*>(c);
            work->fn(work->arg);
            return nullptr;
        },
        &call);
}

// Posts fn(arg) to the module's message thread, as a MIDI assignment posts its events.
ZV_TEST_EXPORT void zvTestPost(void (*fn)(void*), void* arg)
{
    ZvPortableMessageDispatcher::getInstance().post(new ZvAsyncPortableLambdaMessage([fn, arg] { fn(arg); }), true);
}
