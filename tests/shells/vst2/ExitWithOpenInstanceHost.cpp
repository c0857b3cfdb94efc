// A host process that loads a module and ends in the order the steps on its command line say, as scanners
// and hosts end: with or without closing its instances, with or without the module's exit and dlclose,
// returning from main, calling exit from another thread, or quick_exit.
// Usage: exit_with_open_instance_host <module .so> <step>...
//   vst2-open | vst2-close              VSTPluginMain, effOpen, rate, block size, resume, suspend | effClose
//   vst3-entry | vst3-open | vst3-close | vst3-exit
//                                       ModuleEntry | the audio class made, initialised, activated and
//                                       processing switched on and off | terminated and released | ModuleExit
//   aax-start | aax-open | aax-close | aax-shutdown
//                                       ACFStartup | ACFRegisterPlugin, the data model made and initialised |
//                                       uninitialised and deleted | ACFShutdown
//   dlclose                             the module unloaded; the host then waits until no thread but its own
//                                       is left (status 7 when one stays)
//   vst2-lifetimes:<n>                  n times vst2-open then vst2-close
//   exit-handlers                       writes "exit handlers <n>" to stderr: those the module registered so far
//                                       (its atexit calls and its static objects' destructors)
//   exit-from-thread | quick-exit       the last step: the process ends so instead of returning from main
// Each close takes the latest instance its format opened. Exit status 0 unless a step failed (2 and up).
// `vst2-close-at-exit <module .so> <chunk file>`: opens the instance, registers an exit handler that sends
// effClose, loads the chunk and returns from main.
#include "platform/vst2/ZvVst2Abi.h"
#include "tests/shells/aax/AaxTestHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Exit handlers by the object that registered them (its DSO handle), told apart without the loader's lock: a
// thread that registers one may run while dlclose holds it.
struct Registrations
{
    std::atomic<void*> owner{nullptr};
    std::atomic<int> count{0};
};
Registrations registrations[64];

// The exit handlers registered so far from the module at `path` (as given to dlopen).
int exitHandlersOf(const char* path)
{
    int total = 0;
    for (const Registrations& r : registrations)
    {
        Dl_info info{};
        void* const owner = r.owner.load();
        if (owner != nullptr && dladdr(owner, &info) != 0 && info.dli_fname != nullptr
            && std::strcmp(info.dli_fname, path) == 0)
            total += r.count.load();
    }
    return total;
}
}

// Every exit handler of the process passes here on its way to the C library's (the link exports this one).
extern "C" __attribute__((visibility("default"))) int __cxa_atexit(void (*handler)(void*), void* argument,
                                                             void* owner)
{
    using Register = int (*)(void (*)(void*), void*, void*);
    static const auto next = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    for (Registrations& r : registrations)
    {
        void* expected = nullptr;
        if (r.owner.load() == owner || r.owner.compare_exchange_strong(expected, owner) || expected == owner)
        {
            r.count.fetch_add(1);
            break;
        }
    }
    return next(handler, argument, owner);
}

namespace
{
std::intptr_t hostCallback(Zv::Vst2::Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == Zv::Vst2::HostOpcode::version ? Zv::Vst2::kVstVersion : 0;
}

Zv::Vst2::Effect* openedAtExit = nullptr;
const char* modulePath = nullptr;

void closeAtExit()
{
    if (openedAtExit != nullptr)
        openedAtExit->dispatcher(openedAtExit, Zv::Vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
}

Zv::Vst2::Effect* openVst2(void* module)
{
    using Entry = Zv::Vst2::Effect* (*)(Zv::Vst2::HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    Zv::Vst2::Effect* fx = entry == nullptr ? nullptr : entry(&hostCallback);
    if (fx == nullptr)
        return nullptr;
    using namespace Zv::Vst2::EffectOpcode;
    fx->dispatcher(fx, open, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, setSampleRate, 0, 0, nullptr, 48000.0f);
    fx->dispatcher(fx, setBlockSize, 0, 512, nullptr, 0.0f);
    return fx;
}

void resumeAndSuspend(Zv::Vst2::Effect* fx)
{
    fx->dispatcher(fx, Zv::Vst2::EffectOpcode::mainsChanged, 0, 1, nullptr, 0.0f);
    fx->dispatcher(fx, Zv::Vst2::EffectOpcode::mainsChanged, 0, 0, nullptr, 0.0f);
}

int closeAtExitHost(void* module, const char* chunkPath)
{
    Zv::Vst2::Effect* fx = openVst2(module);
    if (fx == nullptr)
        return 2;
    std::atexit(&closeAtExit);
    std::ifstream file(chunkPath, std::ios::binary);
    std::vector<char> chunk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (chunk.empty()
        || fx->dispatcher(fx, Zv::Vst2::EffectOpcode::setChunk, 0, std::intptr_t(chunk.size()), chunk.data(), 0.0f)
               != 1)
        return 4;
    openedAtExit = fx;
    resumeAndSuspend(fx);
    return 0;
}

Steinberg::Vst::IComponent* openVst3(void* module)
{
    using namespace Steinberg;
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
    IPluginFactory* factory = getFactory == nullptr ? nullptr : getFactory();
    for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        Vst::IComponent* component = nullptr;
        if (factory->createInstance(info.cid, Vst::IComponent_iid, reinterpret_cast<void**>(&component)) != kResultOk
            || component == nullptr || component->initialize(nullptr) != kResultOk)
            return nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        if (component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) != kResultOk)
            return nullptr;
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        processor->setProcessing(false);
        component->setActive(false);
        processor->release();
        return component;
    }
    return nullptr;
}

// Threads of the process other than this one.
std::vector<std::string> otherThreads()
{
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        const std::string self = std::to_string(gettid());
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.' && self != entry->d_name)
            {
                std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
                std::string name;
                std::getline(comm, name);
                names.push_back(name);
            }
        closedir(tasks);
    }
    return names;
}

// After an unload nothing of the module runs: its threads end (a thread left in its unmapped code would crash
// the process). Waits for that up to a minute; false, with the names of those left, when they do not.
bool onlyThisThreadLeft()
{
    for (int i = 0; i < 60000; ++i)
    {
        if (otherThreads().empty())
            return true;
        usleep(1000);
    }
    for (const std::string& name : otherThreads())
        std::fprintf(stderr, "thread left after the unload: %s\n", name.c_str());
    return false;
}

// An AAX host's data model of one instance, with the host interfaces it was initialised with.
struct AaxSession
{
    aaxhost::Controller controller;
    aaxhost::Automation automation;
    aaxhost::Transport transport;
    AAX_CEffectParameters* effect = nullptr;
};

struct Host
{
    void* module = nullptr;
    std::vector<Zv::Vst2::Effect*> vst2;
    std::vector<Steinberg::Vst::IComponent*> vst3;
    aaxhost::Collection aaxCollection;
    bool aaxRegistered = false;
    std::vector<std::unique_ptr<AaxSession>> aax;

    void* symbol(const char* name) const { return module == nullptr ? nullptr : dlsym(module, name); }

    // 0, or the exit status of a failed step.
    int run(const std::string& step)
    {
        using AaxEntry = AAX_Result (*)(void*);
        if (step == "vst2-open")
        {
            Zv::Vst2::Effect* fx = openVst2(module);
            if (fx == nullptr)
                return 2;
            resumeAndSuspend(fx);
            vst2.push_back(fx);
        }
        else if (step.rfind("vst2-lifetimes:", 0) == 0)
        {
            for (int n = std::atoi(step.c_str() + 15); n > 0; --n)
            {
                if (const int failed = run("vst2-open"); failed != 0)
                    return failed;
                run("vst2-close");
            }
        }
        else if (step == "exit-handlers")
            std::fprintf(stderr, "exit handlers %d\n", exitHandlersOf(modulePath));
        else if (step == "vst2-close")
        {
            if (vst2.empty())
                return 64;
            vst2.back()->dispatcher(vst2.back(), Zv::Vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
            vst2.pop_back();
        }
        else if (step == "vst3-entry")
        {
            auto entry = reinterpret_cast<bool (*)(void*)>(symbol("ModuleEntry"));
            if (entry == nullptr || !entry(module))
                return 2;
        }
        else if (step == "vst3-open")
        {
            Steinberg::Vst::IComponent* component = openVst3(module);
            if (component == nullptr)
                return 3;
            vst3.push_back(component);
        }
        else if (step == "vst3-close")
        {
            if (vst3.empty())
                return 64;
            vst3.back()->terminate();
            vst3.back()->release();
            vst3.pop_back();
        }
        else if (step == "vst3-exit")
        {
            auto exit = reinterpret_cast<bool (*)()>(symbol("ModuleExit"));
            if (exit == nullptr || !exit())
                return 2;
        }
        else if (step == "aax-start" || step == "aax-shutdown")
        {
            auto entry = reinterpret_cast<AaxEntry>(symbol(step == "aax-start" ? "ACFStartup" : "ACFShutdown"));
            if (entry == nullptr || entry(nullptr) != AAX_SUCCESS)
                return 5;
        }
        else if (step == "aax-open")
        {
            using Register = AAX_Result (*)(void*, AAX_ICollection*);
            auto registerPlugin = reinterpret_cast<Register>(symbol("ACFRegisterPlugin"));
            if (!aaxRegistered
                && (registerPlugin == nullptr || registerPlugin(nullptr, &aaxCollection) != AAX_SUCCESS
                    || aaxCollection.effects.empty()))
                return 5;
            aaxRegistered = true;
            auto create = reinterpret_cast<AAX_CEffectParameters* (*)()>(
                aaxCollection.effects.front().second->proc(AAX_eProcPtrID_Create_EffectParameters));
            auto session = std::make_unique<AaxSession>();
            session->effect = create == nullptr ? nullptr : create();
            if (session->effect == nullptr
                || session->effect->Initialize(&session->controller, &session->automation, &session->transport)
                       != AAX_SUCCESS)
                return 5;
            aax.push_back(std::move(session));
        }
        else if (step == "aax-close")
        {
            if (aax.empty())
                return 64;
            aax.back()->effect->Uninitialize();
            delete aax.back()->effect;
            aax.pop_back();
        }
        else if (step == "dlclose")
        {
            if (module == nullptr || dlclose(module) != 0)
                return 6;
            module = nullptr;
            if (!onlyThisThreadLeft())
                return 7;
        }
        else
            return 64;
        return 0;
    }
};
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 64;
    modulePath = argv[argc == 4 && std::strcmp(argv[1], "vst2-close-at-exit") == 0 ? 2 : 1];
    void* module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (argc == 4 && std::strcmp(argv[1], "vst2-close-at-exit") == 0)
        return closeAtExitHost(module, argv[3]);
    // Instances left open at the end stay open on purpose, and what they were given lives past main (held by a
    // global, so a leak checker at exit sees it reachable).
    static Host* const kept = new Host;
    Host& host = *kept;
    host.module = module;
    for (int i = 2; i < argc; ++i)
    {
        const std::string step = argv[i];
        if (i == argc - 1 && step == "exit-from-thread")
        {
            std::thread([] { std::exit(0); }).join();
            return 70;
        }
        if (i == argc - 1 && step == "quick-exit")
            std::quick_exit(0);
        if (const int failed = host.run(step); failed != 0)
        {
            std::fprintf(stderr, "step %s failed\n", step.c_str());
            return failed;
        }
    }
    return 0;
}
