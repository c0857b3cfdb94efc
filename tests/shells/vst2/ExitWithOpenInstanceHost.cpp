// A host that quits with an instance still open, as a host does on a fast exit: it loads a module, opens
// one instance, resumes and suspends it, and returns from main without closing the instance or unloading
// the module (no effClose, no ModuleExit). Usage: exit_with_open_instance_host vst2|vst3 <module .so>.
// `vst2-close-at-exit <module .so> <chunk file>`: opens the instance, registers an exit handler that sends
// effClose, loads the chunk and returns from main.
#include "platform/vst2/ZvVst2Abi.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::intptr_t hostCallback(Zv::Vst2::Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == Zv::Vst2::HostOpcode::version ? Zv::Vst2::kVstVersion : 0;
}

Zv::Vst2::Effect* openedAtExit = nullptr;

void closeAtExit()
{
    if (openedAtExit != nullptr)
        openedAtExit->dispatcher(openedAtExit, Zv::Vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
}

int openVst2(void* module, const char* chunkPath = nullptr)
{
    using Entry = Zv::Vst2::Effect* (*)(Zv::Vst2::HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    Zv::Vst2::Effect* fx = entry == nullptr ? nullptr : entry(&hostCallback);
    if (fx == nullptr)
        return 2;
    using namespace Zv::Vst2::EffectOpcode;
    fx->dispatcher(fx, open, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, setSampleRate, 0, 0, nullptr, 48000.0f);
    fx->dispatcher(fx, setBlockSize, 0, 512, nullptr, 0.0f);
    if (chunkPath != nullptr)
    {
        std::atexit(&closeAtExit);
        std::ifstream file(chunkPath, std::ios::binary);
        std::vector<char> chunk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (chunk.empty()
            || fx->dispatcher(fx, setChunk, 0, std::intptr_t(chunk.size()), chunk.data(), 0.0f) != 1)
            return 4;
        openedAtExit = fx;
    }
    fx->dispatcher(fx, mainsChanged, 0, 1, nullptr, 0.0f);
    fx->dispatcher(fx, mainsChanged, 0, 0, nullptr, 0.0f);
    return 0;
}

int openVst3(void* module)
{
    using namespace Steinberg;
    auto moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    if (moduleEntry == nullptr || getFactory == nullptr || !moduleEntry(module))
        return 2;
    IPluginFactory* factory = getFactory();
    for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        Vst::IComponent* component = nullptr;
        if (factory->createInstance(info.cid, Vst::IComponent_iid, reinterpret_cast<void**>(&component)) != kResultOk
            || component == nullptr || component->initialize(nullptr) != kResultOk)
            return 3;
        Vst::IAudioProcessor* processor = nullptr;
        if (component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) != kResultOk)
            return 3;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        processor->setProcessing(false);
        component->setActive(false);
        return 0;
    }
    return 2;
}
}

int main(int argc, char** argv)
{
    const bool closeAtExitMode = argc == 4 && std::strcmp(argv[1], "vst2-close-at-exit") == 0;
    if (argc != 3 && !closeAtExitMode)
        return 64;
    void* module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (closeAtExitMode)
        return openVst2(module, argv[3]);
    return std::strcmp(argv[1], "vst3") == 0 ? openVst3(module) : openVst2(module);
}
