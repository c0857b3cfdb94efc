/*
 * Keeps an object alive through an atomic count and answers type questions by comparing class-name
 * text.
 */
#include "platform/vst3/ZvVst3Object.h"

#include <cstring>

namespace Steinberg
{
tresult PLUGIN_API FObject::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (iid != nullptr && FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API FObject::addRef() { return uint32(refCount.fetch_add(1, std::memory_order_relaxed) + 1); }

uint32 PLUGIN_API FObject::release()
{
    // Acquire-release ordering makes writes by threads that released earlier visible before the
    // delete.
    const int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return uint32(left);
}

// A plain addRef could raise a count of 0 to 1 while the destructor runs. The loop only ever swaps
// a positive count, and a failed exchange reloads it for the next test.
bool FObject::tryAddRef()
{
    int32 count = refCount.load(std::memory_order_acquire);
    while (count > 0)
        if (refCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    return false;
}

bool FObject::isTypeOf(FClassID name, bool) const { return classIDsEqual(name, getFClassID()); }

bool FObject::classIDsEqual(FClassID a, FClassID b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}
}
