#pragma once

#include "platform/vst3/ZvVst3Object.h"

#include <vector>

namespace Steinberg
{
// The module's class factory: factory information and a list of classes, each with a create function.
// Classes are registered before the factory is handed to a host; afterwards the factory is read-only and
// may be used from any thread. createInstance never lets an exception through.
class CPluginFactory : public FObject, public IPluginFactory3
{
public:
    // Makes the object for one class: a new object with one reference, or null. `context` is the pointer
    // given at registration.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    ~CPluginFactory() override;

    ZV_VST3_OBJECT_METHODS(CPluginFactory, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

    // False when the class id is already registered or the list cannot grow.
    bool registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);
    bool registerClass(const PClassInfo& info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    // Unknown class: kNoInterface; the object does not offer `iid`: kNoInterface and the object is released;
    // the create function fails or throws: kOutOfMemory.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    // Keeps the host's context with a reference (create functions may ask for it).
    tresult PLUGIN_API setHostContext(FUnknown* context) override;
    FUnknown* getHostContext() const { return hostContext; }

private:
    struct Entry
    {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };
    const Entry* find(FIDString cid) const;

    PFactoryInfo factoryInfo;
    std::vector<Entry> classes;
    FUnknown* hostContext = nullptr;
};
}

namespace Zv::Vst3
{
// The one factory of the module, for GetPluginFactory: built with `info` and filled by `registerClasses` on
// first use, handed out with one added reference on every later call, and forgotten when the host releases
// it for the last time (the next call builds a new one). Null when building fails. Host's loading thread.
Steinberg::IPluginFactory* getModuleFactory(const Steinberg::PFactoryInfo& info,
                                            void (*registerClasses)(Steinberg::CPluginFactory& factory));
}
