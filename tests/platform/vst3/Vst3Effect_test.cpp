/*
 * Tests the VST3 platform layer from two sides. Most tests call the effect base, parameter
 * container, editor view, factory and module entry points directly in this process; the last one
 * loads the built smoke plug-in as a host would. Objects with reference counts are made with new
 * and end with their last release, so many tests follow exact counts to show who holds what.
 * Expected failures are result codes, also where a callback throws.
 */
#include "platform/vst3/ZvVst3Platform.h"
#include "tests/support/ThreadCount.h"
#include "tests/platform/vst3/SmokePluginIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <dlfcn.h>

#include <stdexcept>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The effect most tests here work on: one stereo bus each way, a continuous parameter with id 7
// and a stepped one with id 9. It also counts open editors, so that a missing or doubled notice
// from a view shows up as a number other than expected.
class TestEffect : public SingleComponentEffect
{
public:
    ZV_VST3_OBJECT_METHODS(TestEffect, SingleComponentEffect)

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult base = SingleComponentEffect::initialize(context);
        if (base != kResultOk)
            return base;
        return guardedHostCall([&] {
            addAudioInput("Stereo In", SpeakerArr::kStereo);
            addAudioOutput("Stereo Out", SpeakerArr::kStereo);
            parameters.addParameter(new Parameter("Level", 7, "dB", 0.25));
            parameters.addParameter(new Parameter("Mode", 9, "", 0.0, 3));
            return tresult(kResultOk);
        });
    }

    void editorAttached(EditorView*) override { ++editorsOpen; }
    void editorRemoved(EditorView*) override { --editorsOpen; }
    int editorsOpen = 0;
};

// Asks through the object's real queryInterface. A hit carries a new reference that the caller has
// to release; a miss gives null.
template <class I>
I* query(FObject* owner)
{
    FUnknown* object = owner->unknownCast();
    I* face = nullptr;
    return object->queryInterface(I::iid, reinterpret_cast<void**>(&face)) == kResultOk ? face : nullptr;
}

TEST(Vst3SingleComponentEffect, AnswersEveryFaceOnOneReferenceCount)
{
    auto* effect = new TestEffect();
    FUnknown* faces[] = {query<IPluginBase>(effect),       query<IComponent>(effect),
                         query<IAudioProcessor>(effect),   query<IProcessContextRequirements>(effect),
                         query<IEditController>(effect),   query<IEditController2>(effect),
                         query<IConnectionPoint>(effect),  query<IUnitInfo>(effect),
                         query<FUnknown>(effect)};
    for (FUnknown* face : faces)
        ASSERT_NE(face, nullptr);
    // One reference from new and one for each of the nine faces.
    EXPECT_EQ(effect->getRefCount(), 10);
    EXPECT_EQ(query<IPlugView>(effect), nullptr);
    for (FUnknown* face : faces)
        face->release();
    // Every face released the same counter. The failed query for IPlugView must not have added a
    // reference either, or this would be 2.
    EXPECT_EQ(effect->getRefCount(), 1);
    effect->release();
}

TEST(Vst3SingleComponentEffect, KeepsBusesParametersAndSetup)
{
    auto* effect = new TestEffect();
    ASSERT_EQ(effect->initialize(nullptr), kResultOk);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.flags, uint32(BusInfo::kDefaultActive));
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(info.name, 128), "Stereo Out");
    // There is one output bus, so index 1 is the first one past the end.
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 3, true), kInvalidArgument);

    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement arr = 0;
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    ASSERT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    // A count that does not fit the buses is a plain refusal, whereas a count of 1 with a null
    // array is an invalid argument.
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, nullptr, 0), kResultFalse);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, &mono, 1), kInvalidArgument);

    ProcessSetup setup{kOffline, kSample32, 512, 96000.0};
    ASSERT_EQ(effect->setupProcessing(setup), kResultOk);
    ProcessSetup doubles{kRealtime, kSample64, 64, 44100.0};
    EXPECT_EQ(effect->setupProcessing(doubles), kResultFalse);
    // The refused 64-bit setup must leave the accepted one whole, both sample rate and block size.
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 96000.0);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);

    ASSERT_EQ(effect->getParameterCount(), 2);
    ParameterInfo p{};
    ASSERT_EQ(effect->getParameterInfo(1, p), kResultOk);
    EXPECT_EQ(p.id, 9u);
    EXPECT_EQ(p.stepCount, 3);
    // Two parameters exist, so index 2 is past the end.
    EXPECT_EQ(effect->getParameterInfo(2, p), kResultFalse);
    EXPECT_EQ(effect->getParamNormalized(7), 0.25);
    EXPECT_EQ(effect->setParamNormalized(7, 2.0), kResultOk);
    // A value above the range is accepted and clamped, while an unknown id is refused.
    EXPECT_EQ(effect->getParamNormalized(7), 1.0);
    EXPECT_EQ(effect->setParamNormalized(8, 0.5), kResultFalse);
    // A step count of 3 gives the plain values 0 to 3, so normalized 1.0 is 3 and plain 2 is 2/3.
    EXPECT_EQ(effect->normalizedParamToPlain(9, 1.0), 3.0);
    EXPECT_NEAR(effect->plainParamToNormalized(9, 2.0), 2.0 / 3.0, 1e-12);

    String128 text{};
    ASSERT_EQ(effect->getParamStringByValue(9, 2.0 / 3.0, text), kResultOk);
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(text, 128), "2");
    // Starts outside the normalized range, so a call that reports success without writing a result
    // would be noticed.
    ParamValue back = -1;
    ASSERT_EQ(effect->getParamValueByString(9, text, back), kResultOk);
    EXPECT_NEAR(back, 2.0 / 3.0, 1e-12);
    Zv::Vst3::utf8ToUtf16("loud", text, 128);
    // The text holds no number, so there is nothing to convert.
    EXPECT_EQ(effect->getParamValueByString(7, text, back), kResultFalse);
    EXPECT_EQ(effect->getParamStringByValue(1234, 0.5, text), kResultFalse);

    // terminate drops what initialize built; a second initialize starts afresh.
    EXPECT_EQ(effect->initialize(nullptr), kResultOk) << "no context was kept, so this is a first initialize";
    ASSERT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getParameterCount(), 0);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    effect->release();
}

// A host object that counts its references.
class HostObject final : public FObject, public IComponentHandler
{
public:
    ZV_VST3_OBJECT_METHODS(HostObject, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        ZV_VST3_QUERY_INTERFACE(iid, obj, IComponentHandler, IComponentHandler)
        return FObject::queryInterface(iid, obj);
    }
    tresult PLUGIN_API beginEdit(ParamID id) override { return log("begin", id); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue) override { return log("perform", id); }
    tresult PLUGIN_API endEdit(ParamID id) override { return log("end", id); }
    // The flags go into the id's place in the log, so restartComponent(8) reads "restart 8;".
    tresult PLUGIN_API restartComponent(int32 flags) override { return log("restart", ParamID(flags)); }
    // Appends to one string, so a single comparison checks the calls, their ids and their order.
    tresult log(const char* what, ParamID id)
    {
        calls += std::string(what) + " " + std::to_string(id) + ";";
        return kResultOk;
    }
    std::string calls;
};

TEST(Vst3SingleComponentEffect, HoldsHostObjectsUntilTerminate)
{
    auto* host = new HostObject();
    auto* effect = new TestEffect();
    ASSERT_EQ(effect->initialize(host->unknownCast()), kResultOk);
    // This time a context was kept, and that makes a second initialize without terminate fail.
    EXPECT_EQ(effect->initialize(host->unknownCast()), kResultFalse);
    EXPECT_EQ(effect->beginEdit(7), kResultFalse) << "no handler yet";
    ASSERT_EQ(effect->setComponentHandler(host), kResultTrue);
    // One reference from new, one held as the context and one as the component handler.
    EXPECT_EQ(host->getRefCount(), 3);
    effect->beginEdit(7);
    effect->performEdit(7, 0.5);
    effect->endEdit(7);
    effect->restartComponent(8);
    EXPECT_EQ(host->calls, "begin 7;perform 7;end 7;restart 8;");

    // A host that connects the object to itself (one object is component and controller) makes no cycle.
    auto* self = query<IConnectionPoint>(effect);
    ASSERT_EQ(effect->connect(self), kResultOk);
    self->release();
    // The query's reference has been given back, so a count of 1 shows that the connection to
    // itself holds none; otherwise the object could never reach zero. The self pointer stays
    // usable because the effect is still alive.
    EXPECT_EQ(effect->getRefCount(), 1);
    // A second connect is refused while a peer is set, and a second disconnect once there is none.
    EXPECT_EQ(effect->connect(self), kResultFalse);
    EXPECT_EQ(effect->disconnect(self), kResultOk);
    EXPECT_EQ(effect->disconnect(self), kResultFalse);
    // Connected again, so that terminate itself has to drop the peer.
    ASSERT_EQ(effect->connect(self), kResultOk);

    ASSERT_EQ(effect->terminate(), kResultOk);
    // The context and the handler have both been let go, from 3 down to the test's own reference.
    EXPECT_EQ(host->getRefCount(), 1);
    EXPECT_EQ(effect->getPeer(), nullptr);
    effect->release();
    host->release();
}

TEST(Vst3ParameterContainer, RefusesASecondParameterWithTheSameId)
{
    ParameterContainer container;
    ASSERT_NE(container.addParameter(new Parameter("A", 1)), nullptr);
    EXPECT_EQ(container.addParameter(new Parameter("B", 1)), nullptr);
    ASSERT_NE(container.addParameter(new Parameter("C", 2)), nullptr);
    EXPECT_EQ(container.getParameterCount(), 2);
    // Id 1 still finds "A": the refused parameter did not replace the first.
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(container.getParameter(1)->getInfo().title, 128), "A");
    EXPECT_TRUE(container.removeParameter(1));
    EXPECT_FALSE(container.removeParameter(1));
    // Removing a parameter closes the gap: "C" moves from index 1 to 0, and index 1 becomes
    // invalid.
    EXPECT_EQ(container.getParameterByIndex(0), container.getParameter(2));
    EXPECT_EQ(container.getParameterByIndex(1), nullptr);
    EXPECT_EQ(container.getParameterByIndex(-1), nullptr);

    Parameter p("N", 3);
    p.setNormalized(std::nan(""));
    // A NaN would pass through ordinary comparisons unnoticed, so the parameter must not store it.
    EXPECT_EQ(p.getNormalized(), 0.0);
    // The result tells whether the value changed, so setting 0.5 a second time gives false.
    EXPECT_TRUE(p.setNormalized(0.5));
    EXPECT_FALSE(p.setNormalized(0.5));
}

TEST(Vst3EditorView, AttachesOnlyToAnX11WindowAndTellsTheController)
{
    auto* effect = new TestEffect();
    const ViewRect size{0, 0, 300, 200};
    auto* view = new EditorView(effect, &size);
    // The view holds a reference to its controller, which therefore cannot vanish while the view
    // exists.
    EXPECT_EQ(effect->getRefCount(), 2);

    // Only the address is used, as an opaque window handle; no window is opened.
    int window = 0;
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(view->attached(&window, "HWND"), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(view->removed(), kResultFalse);
    // None of the refused calls may reach the controller; a removed that was passed on without an
    // attach would give -1.
    EXPECT_EQ(effect->editorsOpen, 0);

    ASSERT_EQ(view->attached(&window, "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(view->getSystemWindow(), &window);
    EXPECT_EQ(effect->editorsOpen, 1);
    ViewRect got{};
    ASSERT_EQ(view->getSize(&got), kResultOk);
    EXPECT_EQ(got.right, 300);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    ViewRect bigger{0, 0, 640, 480};
    ASSERT_EQ(view->onSize(&bigger), kResultOk);
    EXPECT_EQ(view->getRect().bottom, 480);
    // No frame has been set on the view, so there is no run loop to be had from one.
    EXPECT_EQ(view->getRunLoop(), nullptr);
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(effect->editorsOpen, 0);

    // A view released while still attached lets the controller know.
    ASSERT_EQ(view->attached(&window, "X11EmbedWindowID"), kResultOk);
    // This is the view's last reference, so its destruction has to report the removal and return
    // the reference it holds on the controller.
    view->release();
    EXPECT_EQ(effect->editorsOpen, 0);
    EXPECT_EQ(effect->getRefCount(), 1);
    effect->release();
}

// Throws from the hook that attached calls, as a view would whose window cannot be created.
class FailingView final : public EditorView
{
public:
    using EditorView::EditorView;

protected:
    void attachedToParent() override { throw std::runtime_error("no window"); }
};

TEST(Vst3EditorView, AWindowThatCannotBeMadeIsRefusedWithoutAnException)
{
    auto* effect = new TestEffect();
    auto* view = new FailingView(effect);
    int window = 0;
    EXPECT_EQ(view->attached(&window, "X11EmbedWindowID"), kResultFalse);
    // The failed attach has to be undone in full: the view is not attached and no editor remains
    // counted.
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(effect->editorsOpen, 0);
    view->release();
    effect->release();
}

// Counts its living instances, which shows whether the factory leaks an object it has created but
// could not hand out.
struct Counted final : public FObject
{
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    static inline int alive = 0;
};

// The three create functions cover the outcomes the factory has to cope with: an object, null and
// an exception.
FUnknown* makeCounted(void*) { return (new Counted())->unknownCast(); }
FUnknown* makeNothing(void*) { return nullptr; }
FUnknown* makeThrowing(void*) { throw std::runtime_error("no"); }

// The class id differs only in its first word, so a test can name a class by a small number; the
// cid lambda below has to build ids in the same way.
PClassInfo2 classInfo(uint32 word, const char* name)
{
    return PClassInfo2(FUID(word, 0, 0, 1).toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass, name, 0,
                       "Fx", "", "1.0", "VST 3.7.6");
}

TEST(Vst3PluginFactory, CreatesRegisteredClassesAndNeverThrows)
{
    auto* factory = new CPluginFactory(PFactoryInfo("Vendor", "https://example.invalid", "mailto:a@b", 16));
    ASSERT_TRUE(factory->registerClass(classInfo(1, "Caf\xC3\xA9"), makeCounted));
    EXPECT_FALSE(factory->registerClass(classInfo(1, "again"), makeCounted));
    ASSERT_TRUE(factory->registerClass(classInfo(2, "none"), makeNothing));
    ASSERT_TRUE(factory->registerClass(classInfo(3, "throws"), makeThrowing));
    EXPECT_FALSE(factory->registerClass(classInfo(4, "no function"), nullptr));
    // Ids 1, 2 and 3 are in. The repeated id and the class without a create function were refused
    // and take up no place.
    EXPECT_EQ(factory->countClasses(), 3);
    EXPECT_TRUE(factory->isClassRegistered(FUID(3, 0, 0, 1)));

    // The returned pointer refers to the bytes of keep, which is static so that they outlive the
    // call. There is one slot, so the next call overwrites the previous id.
    const auto cid = [](uint32 word) {
        static FUID keep;
        keep = FUID(word, 0, 0, 1);
        return reinterpret_cast<FIDString>(keep.toTUID());
    };
    const auto iid = [](const FUID& id) { return reinterpret_cast<FIDString>(id.toTUID()); };

    struct Case
    {
        const char* name;
        uint32 word;
        const FUID* interface;
        tresult expected;
    };
    const Case cases[] = {
        {"known class, FUnknown", 1, &FUnknown::iid, kResultOk},
        {"known class, missing interface", 1, &IComponent::iid, kNoInterface},
        {"create function gives nothing", 2, &FUnknown::iid, kOutOfMemory},
        {"create function throws", 3, &FUnknown::iid, kOutOfMemory},
        {"unknown class", 9, &FUnknown::iid, kNoInterface},
    };
    for (const auto& c : cases)
    {
        // Starts as a non-null value, so that finding null after a failure proves createInstance
        // cleared it.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(cid(c.word), iid(*c.interface), &object), c.expected) << c.name;
        if (c.expected == kResultOk)
        {
            ASSERT_NE(object, nullptr);
            // One object exists and the caller has its only reference, so the release below
            // destroys it.
            EXPECT_EQ(Counted::alive, 1);
            static_cast<FUnknown*>(object)->release();
        }
        else
            EXPECT_EQ(object, nullptr) << c.name;
        // Matters most for the missing interface: an object was created there and has to be
        // destroyed again before the call returns.
        EXPECT_EQ(Counted::alive, 0) << c.name;
    }
    EXPECT_EQ(factory->createInstance(cid(1), iid(FUnknown::iid), nullptr), kInvalidArgument);

    PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    // The name went in as UTF-8, where the last character takes two bytes, and has to survive the
    // change to UTF-16 and back.
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(wide.name, PClassInfo::kNameSize), "Caf\xC3\xA9");
    EXPECT_EQ(Zv::Vst3::utf16ToUtf8(wide.sdkVersion, PClassInfoW::kVersionSize), "VST 3.7.6");
    // Three classes are registered, so index 3 is past the end.
    EXPECT_EQ(factory->getClassInfoUnicode(3, &wide), kInvalidArgument);
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Vendor");
    EXPECT_EQ(info.flags, 16);
    factory->release();
}

// Counts how often a module factory is really built, as opposed to handed out again.
int registrations = 0;
void registerOne(CPluginFactory& factory)
{
    ++registrations;
    factory.registerClass(classInfo(1, "one"), makeCounted);
}

TEST(Vst3PluginFactory, ModuleFactoryIsSharedUntilItsLastRelease)
{
    registrations = 0;
    const PFactoryInfo info("Vendor", "", "", 16);
    IPluginFactory* first = Zv::Vst3::getModuleFactory(info, registerOne);
    IPluginFactory* second = Zv::Vst3::getModuleFactory(info, registerOne);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The second call only added a reference and did not register the classes again.
    EXPECT_EQ(registrations, 1);
    // release returns the references that remain: 1 after the first, 0 after the last.
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    IPluginFactory* rebuilt = Zv::Vst3::getModuleFactory(info, registerOne);
    ASSERT_NE(rebuilt, nullptr);
    // After the last release the shared factory is gone, so the next request has to build and
    // register afresh.
    EXPECT_EQ(registrations, 2);
    EXPECT_EQ(rebuilt->countClasses(), 1);
    rebuilt->release();
}

// exitOrder counts the hooks that have run, and each recording hook notes its position. They are
// globals because the hooks capture nothing and can reach no local variable.
int exitOrder = 0;
int firstHookRanAs = 0;
int secondHookRanAs = 0;

TEST(Vst3ModuleEntry, NestedEntriesRunTheExitHooksOnceAtTheLastExit)
{
    exitOrder = firstHookRanAs = secondHookRanAs = 0;
    int handle = 0;
    EXPECT_FALSE(ModuleExit()) << "exit without entry";
    ASSERT_TRUE(ModuleEntry(&handle));
    // A nested entry with a null handle must not replace the one set by the first entry.
    ASSERT_TRUE(ModuleEntry(nullptr));
    EXPECT_EQ(Zv::Vst3::moduleHandle(), &handle);
    ASSERT_TRUE(Zv::Vst3::addModuleExitHook([] { firstHookRanAs = ++exitOrder; }));
    ASSERT_TRUE(Zv::Vst3::addModuleExitHook([] { secondHookRanAs = ++exitOrder; }));
    ASSERT_TRUE(Zv::Vst3::addModuleExitHook([] { throw std::runtime_error("ignored"); }));
    EXPECT_FALSE(Zv::Vst3::addModuleExitHook(nullptr));

    ASSERT_TRUE(ModuleExit());
    // The first exit only takes the entry count from 2 to 1; the hooks wait for the last one.
    EXPECT_EQ(exitOrder, 0);
    EXPECT_EQ(Zv::Vst3::moduleEntryCount(), 1);
    ASSERT_TRUE(ModuleExit());
    // Hooks run in the reverse order of their adding. The throwing one was added last, so it ran
    // first, and its exception did not keep the other two from running as 1 and 2.
    EXPECT_EQ(secondHookRanAs, 1);
    EXPECT_EQ(firstHookRanAs, 2);
    EXPECT_EQ(Zv::Vst3::moduleHandle(), nullptr);

    ASSERT_TRUE(ModuleEntry(&handle));
    ASSERT_TRUE(ModuleExit());
    EXPECT_EQ(exitOrder, 2) << "hooks run once";
}

// A host's scan: load the module, enter it, build the factory, create and initialise the effect, take it
// down again and unload. Nothing may stay behind: no thread, no mapping.
TEST(Vst3Bundle, ScanLeavesNothingRunningAndTheModuleUnloads)
{
    const std::string path = std::string(ZV_SMOKE_BUNDLE) + "/Contents/x86_64-linux/" + zvsmoke::kBundleName + ".so";
    const int threadsBefore = zvtest::threadCount();
    // The second round shows that the module can be loaded and entered again in the same process
    // after it was unloaded.
    for (int round = 0; round < 2; ++round)
    {
        // RTLD_NOW resolves all functions at once, so a missing one fails here and not at its
        // first call. RTLD_LOCAL keeps the module's symbols from being used by libraries loaded
        // later.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
        auto exit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"));
        auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
        ASSERT_TRUE(entry && exit && get);
        // This is the mangled name of Steinberg::FObject::release, an internal function that has
        // to stay hidden.
        EXPECT_EQ(dlsym(module, "_ZN9Steinberg7FObject7releaseEv"), nullptr) << "only the entry points are exported";
        ASSERT_TRUE(entry(module));

        IPluginFactory* factory = get();
        ASSERT_NE(factory, nullptr);
        PClassInfo info{};
        // Index 0 is the effect, because the smoke plug-in registers it before its compatibility
        // class.
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        IComponent* component = nullptr;
        ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(info.cid),
                                          reinterpret_cast<FIDString>(IComponent::iid.toTUID()),
                                          reinterpret_cast<void**>(&component)),
                  kResultOk);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
        ASSERT_EQ(component->terminate(), kResultOk);
        // The component, then the factory and then the module exit have to be finished before
        // dlclose, since their code lies in the module and is gone once it is unmapped. A result
        // of 0 shows that nobody else holds the object.
        EXPECT_EQ(component->release(), 0u);
        EXPECT_EQ(factory->release(), 0u);
        EXPECT_TRUE(exit());
        // A thread that has been told to end may still be counted for a moment, so the count is
        // taken through the helper that lets exits settle.
        EXPECT_EQ(zvtest::threadCountOnceExitsSettle(threadsBefore), threadsBefore);

        ASSERT_EQ(dlclose(module), 0);
        // RTLD_NOLOAD loads nothing and gives a handle only for a module that is still present, so
        // null means that it was really unloaded.
        EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed mapped";
    }
}
}
