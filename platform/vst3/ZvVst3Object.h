#pragma once

#include "platform/vst3/ZvVst3Sdk.h"

#include <atomic>

namespace Steinberg
{
// Class name used by the type test of FObject and its subclasses.
using FClassID = const char*;

// Reference-counted base of our VST3 objects: starts with one reference, deletes itself on the last release.
// addRef/release are thread-safe; queryInterface answers FUnknown and whatever a subclass adds.
class FObject : public FUnknown
{
public:
    FObject() = default;
    virtual ~FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    int32 getRefCount() const { return refCount.load(std::memory_order_acquire); }

    // Type test by class name: isA (name) is true for the class itself and every base up to "FObject";
    // isTypeOf (name, false) only for the class itself.
    static FClassID getFClassID() { return "FObject"; }
    virtual FClassID isA() const { return getFClassID(); }
    virtual bool isA(FClassID name) const { return isTypeOf(name, true); }
    virtual bool isTypeOf(FClassID name, bool askBaseClass = true) const;

    static bool classIDsEqual(FClassID a, FClassID b);

    // The FUnknown face of this object (the one queryInterface hands out for FUnknown::iid).
    FUnknown* unknownCast() { return this; }

protected:
    // Adds a reference unless the count has already reached 0 (the object is being destroyed).
    bool tryAddRef();

private:
    std::atomic<int32> refCount{1};
};

// Checked cast along the class-name type test; null when `object` is not a T.
template <class T>
T* FCast(FObject* object)
{
    return object != nullptr && object->isA(T::getFClassID()) ? static_cast<T*>(object) : nullptr;
}

// Runs a host-facing operation and turns any exception into `failure`, so that none reaches the host.
// Usable from every thread; allocates nothing itself.
template <class Fn>
tresult guardedHostCall(Fn&& fn, tresult failure = kInternalError) noexcept
{
    try
    {
        return fn();
    }
    catch (...)
    {
        return failure;
    }
}

// The same for operations whose answer is a value (counts, sizes, latencies).
template <class R, class Fn>
R guardedHostValue(R failure, Fn&& fn) noexcept
{
    try
    {
        return fn();
    }
    catch (...)
    {
        return failure;
    }
}
}

// Type test of a subclass of FObject: put into the class body.
#define ZV_VST3_OBJECT_METHODS(ClassName, BaseClass)                                                             \
    static ::Steinberg::FClassID getFClassID() { return #ClassName; }                                            \
    ::Steinberg::FClassID isA() const override { return getFClassID(); }                                         \
    bool isA(::Steinberg::FClassID name) const override { return isTypeOf(name, true); }                         \
    bool isTypeOf(::Steinberg::FClassID name, bool askBaseClass = true) const override                           \
    {                                                                                                            \
        return ::Steinberg::FObject::classIDsEqual(name, #ClassName) || (askBaseClass && BaseClass::isTypeOf(name, true)); \
    }

// Reference counting of a class that adds interfaces to an FObject base: put into the class body.
#define ZV_VST3_REFCOUNT_METHODS(BaseClass)                                                                      \
    ::Steinberg::uint32 PLUGIN_API addRef() override { return BaseClass::addRef(); }                             \
    ::Steinberg::uint32 PLUGIN_API release() override { return BaseClass::release(); }

// One interface answer inside a queryInterface body: hands out the `Face` face with one added reference.
#define ZV_VST3_QUERY_INTERFACE(queriedIid, obj, Interface, Face)                                                \
    if (::Steinberg::FUnknownPrivate::iidEqual(queriedIid, Interface::iid))                                      \
    {                                                                                                            \
        addRef();                                                                                                \
        *(obj) = static_cast<Face*>(this);                                                                       \
        return ::Steinberg::kResultOk;                                                                           \
    }
