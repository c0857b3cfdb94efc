/*
 * Carries a host's calls to a unit that lives inside its plug-in block. A selector is turned into
 * a plain function, which finds the unit in the block's storage and forwards to the matching
 * Dispatch call. The block comes zeroed from newPlugInInstance, open builds the unit in it, and
 * close destroys the unit and frees the memory. The destruct hook doubles as state: open nulls it
 * when construction throws or when it has destroyed the unit again, so that close then only frees.
 * The zvAu functions drive this sequence for a host.
 */
#include "platform/au/AUComponent.h"

#include "platform/au/AUBase.h"

#include <cstring>
#include <new>

namespace
{
constexpr std::align_val_t kBlockAlignment {alignof(AudioComponentPlugInInstance)};

// The interface is the block's first member, so the pointer a host passes as `self` is also the
// address of the whole block.
AudioComponentPlugInInstance* blockOf(void* self)
{
    return static_cast<AudioComponentPlugInInstance*>(self);
}

AUBase* unitOf(void* self)
{
    // The storage is declared as a byte array, so launder is needed to reach the object that was
    // placement-constructed in it. The cast holds only while the AUBase part sits at the very
    // start of the storage, which open checks.
    return std::launder(reinterpret_cast<AUBase*>(blockOf(self)->mInstanceStorage));
}

OSStatus initializeMethod(void* self) { return unitOf(self)->DispatchInitialize(); }

OSStatus uninitializeMethod(void* self)
{
    unitOf(self)->DispatchCleanup();
    return noErr;
}

OSStatus getPropertyInfoMethod(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                               UInt32* size, Boolean* writable)
{
    // Filled as locals because the host may pass null for either result; on a failure the host's
    // variables keep their old values.
    UInt32 s = 0;
    Boolean w = 0;
    const OSStatus status = unitOf(self)->DispatchGetPropertyInfo(id, scope, element, s, w);
    if (status == noErr)
    {
        if (size != nullptr)
            *size = s;
        if (writable != nullptr)
            *writable = w;
    }
    return status;
}

OSStatus getPropertyMethod(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           void* data, UInt32* size)
{
    // The size is passed on by reference, so it has to exist; `data` goes through unchecked.
    if (size == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    return unitOf(self)->DispatchGetProperty(id, scope, element, data, *size);
}

OSStatus setPropertyMethod(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           const void* data, UInt32 size)
{
    return unitOf(self)->DispatchSetProperty(id, scope, element, data, size);
}

OSStatus getParameterMethod(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                            AudioUnitParameterValue* value)
{
    if (value == nullptr)
        return kAudioUnitErr_InvalidParameter;
    return unitOf(self)->DispatchGetParameter(id, scope, element, *value);
}

OSStatus setParameterMethod(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                            AudioUnitParameterValue value, UInt32 offset)
{
    return unitOf(self)->DispatchSetParameter(id, scope, element, value, offset);
}

OSStatus resetMethod(void* self, AudioUnitScope, AudioUnitElement) { return unitOf(self)->DispatchReset(); }

OSStatus renderMethod(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* stamp, UInt32 bus,
                      UInt32 frames, AudioBufferList* io)
{
    // Only output bus 0 can be rendered, and a null pointer is answered with the same status as a
    // wrong bus.
    if (flags == nullptr || stamp == nullptr || io == nullptr || bus != 0)
        return kAudioUnitErr_InvalidElement;
    return unitOf(self)->DispatchRender(*flags, *stamp, frames, io);
}

OSStatus processMethod(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* stamp, UInt32 frames,
                       AudioBufferList* io)
{
    if (flags == nullptr || stamp == nullptr || io == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    return unitOf(self)->DispatchProcess(*flags, *stamp, frames, *io);
}

template <typename Method>
AudioComponentMethod method(Method m)
{
    // The cast only erases the signature. A caller must cast the result back to the method's real
    // type before calling it, since a call through the variadic type is undefined.
    return reinterpret_cast<AudioComponentMethod>(m);
}
}

AudioComponentPlugInInstance* ZvAuComponentBase::newPlugInInstance(std::size_t storageSize)
{
    // The declared storage is a minimum of 16 bytes that starts at offset 64: a unit of 200 bytes
    // gives a block of 264, one of 8 bytes still gives 80.
    const std::size_t size = offsetof(AudioComponentPlugInInstance, mInstanceStorage)
        + (storageSize > sizeof(AudioComponentPlugInInstance::mInstanceStorage)
               ? storageSize
               : sizeof(AudioComponentPlugInInstance::mInstanceStorage));
    void* memory = ::operator new(size, kBlockAlignment, std::nothrow);
    if (memory == nullptr)
        return nullptr;
    // Zeroing leaves the interface and both hooks null until the factory sets them; open refuses a
    // block whose hooks are still null.
    std::memset(memory, 0, size);
    return static_cast<AudioComponentPlugInInstance*>(memory);
}

OSStatus ZvAuComponentBase::open(void* self, AudioComponentInstance instance)
{
    AudioComponentPlugInInstance* block = blockOf(self);
    if (block == nullptr || block->mConstruct == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    // Checked before anything is constructed, so that no unit is made that could not be destroyed.
    const auto destruct = block->mDestruct;
    if (destruct == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    try
    {
        AUBase* unit = nullptr;
        try
        {
            unit = block->mConstruct(block->mInstanceStorage, instance);
        }
        catch (...)
        {
            // Nothing was made.
            block->mDestruct = nullptr;
            throw;
        }
        // unitOf computes the unit's address from the block instead of storing it. A class whose
        // AUBase part is not at offset 0 would be reached at the wrong address by every method, so
        // it is turned down here.
        if (static_cast<void*>(unit) != static_cast<void*>(block->mInstanceStorage))
        {
            block->mDestruct(block->mInstanceStorage);
            block->mDestruct = nullptr;
            return kAudioUnitErr_InvalidPropertyValue;
        }
        try
        {
            // Runs after the constructor has returned, so virtual calls made from it reach the
            // derived class.
            unit->PostConstructor();
        }
        catch (...)
        {
            // The unit is gone: a later close frees the block only.
            block->mDestruct(block->mInstanceStorage);
            block->mDestruct = nullptr;
            // Goes to the outer handlers, which turn a thrown OSStatus into the answer and
            // anything else into -1; no exception leaves open.
            throw;
        }
    }
    catch (OSStatus status)
    {
        return status;
    }
    catch (...)
    {
        return -1;
    }
    return noErr;
}

OSStatus ZvAuComponentBase::close(void* self)
{
    AudioComponentPlugInInstance* block = blockOf(self);
    if (block == nullptr)
        return noErr;
    // A null hook means there is no unit left to destroy. The delete must name the same alignment
    // as the new in newPlugInInstance.
    if (block->mDestruct != nullptr)
        block->mDestruct(block->mInstanceStorage);
    ::operator delete(block, kBlockAlignment);
    return noErr;
}

AudioComponentMethod ZvAuComponentBase::lookup(std::int16_t selector)
{
    // A selector without a case, such as 8, gives nullptr, and so does the process selector 20
    // here; processLookup adds that one.
    switch (selector)
    {
    case kAudioUnitInitializeSelect: return method(initializeMethod);
    case kAudioUnitUninitializeSelect: return method(uninitializeMethod);
    case kAudioUnitGetPropertyInfoSelect: return method(getPropertyInfoMethod);
    case kAudioUnitGetPropertySelect: return method(getPropertyMethod);
    case kAudioUnitSetPropertySelect: return method(setPropertyMethod);
    case kAudioUnitGetParameterSelect: return method(getParameterMethod);
    case kAudioUnitSetParameterSelect: return method(setParameterMethod);
    case kAudioUnitResetSelect: return method(resetMethod);
    case kAudioUnitRenderSelect: return method(renderMethod);
    default: return nullptr;
    }
}

AudioComponentMethod ZvAuComponentBase::processLookup(std::int16_t selector)
{
    return selector == kAudioUnitProcessSelect ? method(processMethod) : lookup(selector);
}

AudioComponentInstance zvAuComponentInstanceNew(AudioComponentFactoryFunction factory,
                                                const AudioComponentDescription& description)
{
    AudioComponentPlugInInterface* plugIn = factory != nullptr ? factory(&description) : nullptr;
    if (plugIn == nullptr)
        return nullptr;
    // The word stays 0 while Open runs, so a unit that looks itself up through its instance during
    // construction gets nullptr.
    auto* instance = new ComponentInstanceRecord {{0}};
    if (plugIn->Open(plugIn, instance) != noErr)
    {
        // A failed Open leaves the block allocated; Close is what frees it, and the record is
        // deleted separately.
        plugIn->Close(plugIn);
        delete instance;
        return nullptr;
    }
    instance->data[0] = reinterpret_cast<long long>(plugIn);
    return instance;
}

void* zvAuComponentPlugIn(AudioComponentInstance instance)
{
    return instance != nullptr ? reinterpret_cast<void*>(instance->data[0]) : nullptr;
}

AudioUnit zvAuComponentUnit(AudioComponentInstance instance)
{
    void* plugIn = zvAuComponentPlugIn(instance);
    return plugIn != nullptr ? unitOf(plugIn) : nullptr;
}

AudioComponentMethod zvAuComponentMethod(AudioComponentInstance instance, std::int16_t selector)
{
    auto* plugIn = static_cast<AudioComponentPlugInInterface*>(zvAuComponentPlugIn(instance));
    return plugIn != nullptr ? plugIn->Lookup(selector) : nullptr;
}

OSStatus zvAuComponentInstanceDispose(AudioComponentInstance instance)
{
    // A null instance passes through as noErr. Afterwards the record, the unit and the block are
    // gone, so pointers obtained from them must not be used again.
    auto* plugIn = static_cast<AudioComponentPlugInInterface*>(zvAuComponentPlugIn(instance));
    const OSStatus status = plugIn != nullptr ? plugIn->Close(plugIn) : noErr;
    delete instance;
    return status;
}
