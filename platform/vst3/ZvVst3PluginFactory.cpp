/*
 * Keeps a list of class descriptions with create functions, looks them up by raw id bytes or by
 * index, and builds objects on request. Registration fills the list, the description getters copy
 * from it in three formats, and createInstance runs the matching create function. The module-wide
 * part remembers the current factory in a slot that holds no reference, so the factory's own
 * destructor has to clear it. One mutex guards that slot, and class registration runs outside it.
 */
#include "platform/vst3/ZvVst3PluginFactory.h"

#include "platform/vst3/ZvVst3Strings.h"

#include <cstring>
#include <mutex>

namespace Steinberg
{
CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    if (hostContext != nullptr)
        hostContext->release();
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    // All three ids get the IPluginFactory3 face, which also serves as the two older interfaces.
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPluginFactory, IPluginFactory3)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPluginFactory2, IPluginFactory3)
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPluginFactory3, IPluginFactory3)
    return FObject::queryInterface(iid, obj);
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    if (create == nullptr || find(reinterpret_cast<FIDString>(info.cid)) != nullptr)
        return false;
    try
    {
        classes.push_back({info, create, context});
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool CPluginFactory::registerClass(const PClassInfo& info, CreateFunction create, void* context)
{
    // The fields that PClassInfo lacks, such as vendor and version, stay zeroed and so read as
    // empty text.
    PClassInfo2 info2{};
    std::memcpy(info2.cid, info.cid, sizeof(TUID));
    info2.cardinality = info.cardinality;
    std::memcpy(info2.category, info.category, sizeof(info2.category));
    std::memcpy(info2.name, info.name, sizeof(info2.name));
    return registerClass(info2, create, context);
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    return find(reinterpret_cast<FIDString>(cid.toTUID())) != nullptr;
}

const CPluginFactory::Entry* CPluginFactory::find(FIDString cid) const
{
    if (cid == nullptr)
        return nullptr;
    // The id is sizeof(TUID) raw bytes despite the string type, and may contain zero bytes, so a
    // string comparison could stop early. The returned pointer is valid only until the next
    // registration, which may move the vector.
    for (const Entry& e : classes)
        if (std::memcmp(e.info.cid, cid, sizeof(TUID)) == 0)
            return &e;
    return nullptr;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return int32(classes.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& c = classes[size_t(index)].info;
    *info = PClassInfo{};
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    std::memcpy(info->name, c.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;
    const Entry* entry = find(cid);
    if (entry == nullptr)
        return kNoInterface;
    FUnknown* object = nullptr;
    try
    {
        // The new object arrives with one reference, which belongs to this function.
        object = entry->create(entry->context);
    }
    catch (...)
    {
        object = nullptr;
    }
    if (object == nullptr)
        return kOutOfMemory;
    const tresult result = guardedHostCall(
        [&] { return object->queryInterface(reinterpret_cast<const int8*>(iid), obj); }, kNoInterface);
    if (result != kResultOk)
        *obj = nullptr;
    // Drops the reference from creation. On success the count went from 1 to 2 in queryInterface
    // and returns to 1, held by the caller; on failure it falls from 1 to 0 and the object goes
    // away.
    object->release();
    return result == kResultOk ? kResultOk : kNoInterface;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes[size_t(index)].info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    const PClassInfo2& c = classes[size_t(index)].info;
    *info = PClassInfoW{};
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    std::memcpy(info->subCategories, c.subCategories, sizeof(info->subCategories));
    info->classFlags = c.classFlags;
    using Zv::Vst3::utf8ToUtf16;
    // strnlen bounds the length by the array size, so a field filled to its last byte without a
    // terminator is not read past its end.
    utf8ToUtf16({c.name, strnlen(c.name, sizeof c.name)}, info->name, PClassInfo::kNameSize);
    utf8ToUtf16({c.vendor, strnlen(c.vendor, sizeof c.vendor)}, info->vendor, PClassInfoW::kVendorSize);
    utf8ToUtf16({c.version, strnlen(c.version, sizeof c.version)}, info->version, PClassInfoW::kVersionSize);
    utf8ToUtf16({c.sdkVersion, strnlen(c.sdkVersion, sizeof c.sdkVersion)}, info->sdkVersion,
                PClassInfoW::kVersionSize);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // Adding the new reference before releasing the old one matters when the same context is set
    // again: its count goes 1, 2, 1 instead of reaching 0 in between.
    if (context != nullptr)
        context->addRef();
    if (hostContext != nullptr)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}
}

namespace Zv::Vst3
{
namespace
{
// Clears the module's slot when the host lets the factory go.
class ModuleFactory final : public Steinberg::CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;
    ~ModuleFactory() override;

    // Fails once the count has reached 0, which tells getModuleFactory to build a new factory.
    bool retain() { return tryAddRef(); }
};

std::mutex moduleFactoryLock;
ModuleFactory* moduleFactory = nullptr;

ModuleFactory::~ModuleFactory()
{
    const std::lock_guard<std::mutex> lock(moduleFactoryLock);
    // A replacement may already sit in the slot, stored after this object's count reached 0 but
    // before this destructor got the lock. Clearing without the test would forget that live
    // factory.
    if (moduleFactory == this)
        moduleFactory = nullptr;
}
}

Steinberg::IPluginFactory* getModuleFactory(const Steinberg::PFactoryInfo& info,
                                            void (*registerClasses)(Steinberg::CPluginFactory& factory))
{
    try
    {
        {
            // Holding the lock keeps the object behind the slot from finishing its destruction
            // while retain inspects its count, since the destructor waits for the same lock.
            const std::lock_guard<std::mutex> lock(moduleFactoryLock);
            if (moduleFactory != nullptr && moduleFactory->retain())
                return moduleFactory;
        }
        auto* factory = new ModuleFactory(info);
        if (registerClasses != nullptr)
        {
            try
            {
                registerClasses(*factory);
            }
            catch (...)
            {
                // This release runs the destructor, which takes moduleFactoryLock, so the lock
                // must not be held here. The slot was not set yet and keeps its content.
                factory->release();
                return nullptr;
            }
        }
        const std::lock_guard<std::mutex> lock(moduleFactoryLock);
        // The slot takes no reference: the initial one goes to the caller, so the host's last
        // release can destroy the factory.
        moduleFactory = factory;
        return factory;
    }
    catch (...)
    {
        return nullptr;
    }
}
}
