#pragma once

// A VST3 host of the plain interfaces, as small as a host that sends automation only as points in process():
// it loads a module with dlopen, makes instances of its first audio effect, sets up mono or stereo processing
// and plays blocks with the parameter changes it is given. It may offer a run loop (which it never runs, as a
// busy host) and a component handler that reads the values back when asked to. No toolkit, no X, header only.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace plainhost
{
using namespace Steinberg;

// Objects the host owns for the plug-in's lifetime: reference counts are not kept.
#define ZV_PLAIN_HOST_UNCOUNTED                                                                                       \
    uint32 PLUGIN_API addRef() override { return 1000; }                                                               \
    uint32 PLUGIN_API release() override { return 1000; }

// One parameter's points for a block; fixed room, no allocation.
class ValueQueue final : public Vst::IParamValueQueue
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_PLAIN_HOST_UNCOUNTED
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        offset = offsets[std::size_t(index)];
        value = values[std::size_t(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override
    {
        if (count == int32(offsets.size()))
            return kResultFalse;
        index = count++;
        offsets[std::size_t(index)] = offset;
        values[std::size_t(index)] = value;
        return kResultOk;
    }

    Vst::ParamID id = 0;
    int32 count = 0;
    std::array<int32, 16> offsets{};
    std::array<Vst::ParamValue, 16> values{};
};

// The changes of one block.
class Changes final : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_PLAIN_HOST_UNCOUNTED
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < count ? &queues[std::size_t(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (index = 0; index < count; ++index)
            if (queues[std::size_t(index)].id == id)
                return &queues[std::size_t(index)];
        if (count == int32(queues.size()))
            return nullptr;
        index = count++;
        queues[std::size_t(index)] = ValueQueue{};
        queues[std::size_t(index)].id = id;
        return &queues[std::size_t(index)];
    }
    // Adds a point for `id` at `offset`.
    void add(Vst::ParamID id, Vst::ParamValue value, int32 offset = 0)
    {
        int32 index = 0;
        if (Vst::IParamValueQueue* queue = addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }
    void clear() { count = 0; }

private:
    int32 count = 0;
    std::array<ValueQueue, 32> queues{};
};

// A run loop a busy host offers and never gets round to running.
class IdleRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultOk; }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler*, Linux::TimerInterval) override { return kResultOk; }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_PLAIN_HOST_UNCOUNTED
};

// The host's context: a name, and the run loop when given one.
class Context final : public Vst::IHostApplication
{
public:
    explicit Context(Linux::IRunLoop* loop = nullptr) : loop(loop) {}
    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        const char* text = "Plain host";
        for (int i = 0;; ++i)
            if ((name[i] = Vst::TChar(text[i])) == 0)
                return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Vst::IHostApplication_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid))
        {
            *obj = this;
            return kResultOk;
        }
        if (loop != nullptr && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid))
        {
            *obj = loop;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_PLAIN_HOST_UNCOUNTED

private:
    Linux::IRunLoop* loop;
};

// Takes the plug-in's edits and restarts as a host keeps them: the edited value is the host's; a value refresh
// is read back at once when `readBack` is set.
class Handler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        ++restarts;
        if ((flags & Vst::kParamValuesChanged) != 0 && readBack && controller != nullptr)
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info{};
                if (controller->getParameterInfo(i, info) == kResultOk)
                    controller->getParamNormalized(info.id);
            }
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    ZV_PLAIN_HOST_UNCOUNTED

    Vst::IEditController* controller = nullptr;
    bool readBack = true;
    int edits = 0;
    int restarts = 0;
};

// Enters a module loaded with dlopen: its factory (a reference for the caller), or null with `failure` set.
inline IPluginFactory* enterModule(void* handle, std::string& failure)
{
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    IPluginFactory* factory = nullptr;
    if (entry == nullptr || getFactory == nullptr || !entry(handle) || (factory = getFactory()) == nullptr)
        failure = "no module entry";
    return factory;
}

// The factory's first audio effect as its component (a reference for the caller), or null.
inline Vst::IComponent* createFirstEffect(IPluginFactory* factory)
{
    Vst::IComponent* component = nullptr;
    for (int32 i = 0; factory != nullptr && i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        if (factory->createInstance(info.cid, Vst::IComponent_iid, reinterpret_cast<void**>(&component)) != kResultOk)
            component = nullptr;
    }
    return component;
}

// A loaded module; stays loaded while the object lives (the module's exit runs at the end).
class Module
{
public:
    explicit Module(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            failure = dlerror();
        else
            factory = enterModule(handle, failure);
    }
    ~Module()
    {
        if (factory != nullptr)
        {
            factory->release();
            if (auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit")))
                exit();
        }
        if (handle != nullptr)
            dlclose(handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool ok() const { return factory != nullptr; }
    const std::string& error() const { return failure; }
    IPluginFactory* getFactory() const { return factory; }
    void* symbol(const char* name) const { return handle == nullptr ? nullptr : dlsym(handle, name); }

private:
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    std::string failure;
};

// The module file inside a bundle folder.
inline std::string bundleModule(const std::string& bundle)
{
    const auto slash = bundle.find_last_of('/');
    std::string name = bundle.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.rfind(".vst3"));
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

// One instance of the module's first audio effect with `channels` (1 or 2) in and out, set up at `rate` for
// blocks of up to `maxBlock` samples in `mode`, active and processing.
class Plugin
{
public:
    Plugin(const Module& module, FUnknown* context, int channels, int32 mode, double rate = 48000.0,
           int32 maxBlock = 512)
        : channels(channels), maxBlock(maxBlock)
    {
        component = createFirstEffect(module.getFactory());
        if (component == nullptr || component->initialize(context) != kResultOk
            || component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) != kResultOk
            || component->queryInterface(Vst::IEditController_iid, reinterpret_cast<void**>(&controller)) != kResultOk)
            return;
        handler.controller = controller;
        controller->setComponentHandler(&handler);
        Vst::SpeakerArrangement arrangement = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
        processor->setBusArrangements(&arrangement, 1, &arrangement, 1);
        Vst::ProcessSetup setup{mode, Vst::kSample32, maxBlock, rate};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        for (int c = 0; c < 2; ++c)
        {
            in[c].assign(std::size_t(maxBlock), 0.0f);
            out[c].assign(std::size_t(maxBlock), 0.0f);
        }
        ready = true;
    }
    ~Plugin()
    {
        if (processor != nullptr)
        {
            processor->setProcessing(false);
            component->setActive(false);
            processor->release();
        }
        if (controller != nullptr)
        {
            controller->setComponentHandler(nullptr);
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool ok() const { return ready; }

    // Audio thread: one block of `frames` samples of the input the block number gives, in `mode`, with
    // `changes` (or none). The output stays in output(channel).
    bool process(int32 frames, int32 mode, Changes* changes = nullptr)
    {
        if (!ready || frames > maxBlock)
            return false;
        for (int c = 0; c < channels; ++c)
            for (int32 i = 0; i < frames; ++i)
                in[c][std::size_t(i)] = 0.6f * float(std::sin(0.031 * double(played + i) + 0.7 * c));
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        Vst::AudioBusBuffers input{}, output{};
        input.numChannels = output.numChannels = channels;
        input.channelBuffers32 = inputs;
        output.channelBuffers32 = outputs;
        Vst::ProcessContext context{};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.tempo = 120.0;
        context.sampleRate = 48000.0;
        context.projectTimeSamples = played;
        Vst::ProcessData data;
        data.processMode = mode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = changes;
        data.processContext = &context;
        played += frames;
        return processor->process(data) == kResultOk;
    }
    const float* output(int channel) const { return out[std::size_t(channel)].data(); }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Handler handler;

private:
    int channels;
    int32 maxBlock;
    bool ready = false;
    long long played = 0;
    std::vector<float> in[2], out[2];
};
}
