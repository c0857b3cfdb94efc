// A plug-in as small as one that serves its editor from the host's run loop: no toolkit and no window of its
// own. Its view registers one handler for one descriptor with the frame's run loop when attached and
// unregisters it when removed (and at its end, if the host never removed it). The descriptor stays readable,
// so the host's loop calls the handler in every round.
#include "platform/vst3/ZvVst3Platform.h"

#include <cstring>

#include <sys/eventfd.h>
#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
class ReadyHandler final : public FObject, public Linux::IEventHandler
{
public:
    ZV_VST3_OBJECT_METHODS(ReadyHandler, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::IEventHandler, Linux::IEventHandler)
        return FObject::queryInterface(iid, obj);
    }
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {}
};

class OneHandlerView final : public EditorView
{
public:
    explicit OneHandlerView(SingleComponentEffect* controller) : EditorView(controller)
    {
        setRect(ViewRect(0, 0, 320, 200));
    }
    ~OneHandlerView() override
    {
        unregister();
        if (fd >= 0)
            ::close(fd);
        handler->release();
    }

    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        const tresult told = EditorView::attached(parent, type);
        if (told == kResultOk && loop == nullptr && fd >= 0)
        {
            loop = getRunLoop();
            if (loop != nullptr)
                loop->registerEventHandler(handler, fd);
        }
        return told;
    }
    tresult PLUGIN_API removed() override
    {
        unregister();
        return EditorView::removed();
    }

private:
    void unregister()
    {
        if (loop != nullptr)
            loop->unregisterEventHandler(handler);
        loop = nullptr;
    }

    // Readable from the start and never read.
    const int fd = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    ReadyHandler* handler = new ReadyHandler();
    IPtr<Linux::IRunLoop> loop;
};

class OneHandlerEffect final : public SingleComponentEffect
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult base = SingleComponentEffect::initialize(context);
        if (base != kResultOk)
            return base;
        return guardedHostCall([&] {
            addAudioInput("Stereo In", SpeakerArr::kStereo);
            addAudioOutput("Stereo Out", SpeakerArr::kStereo);
            return tresult(kResultOk);
        }, kResultFalse);
    }
    IPlugView* PLUGIN_API createView(FIDString name) override
    {
        if (name == nullptr || std::strcmp(name, "editor") != 0)
            return nullptr;
        return new OneHandlerView(this);
    }

    static FUnknown* create(void*) { return static_cast<IAudioProcessor*>(new OneHandlerEffect()); }
};

const FUID kClassId(0x5A765231, 0x4C6F6F70, 0x48616E64, 0x6C657231);

void registerClasses(CPluginFactory& factory)
{
    factory.registerClass(PClassInfo2(kClassId.toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass,
                                      "Zv One Run-Loop Handler", 0, "Fx", "", "1.0.0", "VST 3.7.6"),
                          OneHandlerEffect::create);
}
}

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    static const PFactoryInfo info("Corvane", "https://www.corvane.example", "mailto:support@corvane.example",
                                   PFactoryInfo::kUnicode);
    return Zv::Vst3::getModuleFactory(info, registerClasses);
}
