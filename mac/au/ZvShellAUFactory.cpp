/*
 * Allocates one block sized for a ZvShellAU and fills in its entry table and hooks; the unit
 * itself is built by placement new inside that block when the construct hook runs. The destruct
 * hook ends the object but frees no memory.
 */
#include "mac/au/ZvShellAUFactory.h"

#include "mac/au/ZvShellAU.h"

#include <new>

namespace
{
// Placement new needs storage aligned for the object, so the build stops if ZvShellAU ever needs
// stricter alignment than the block type.
static_assert(alignof(ZvShellAU) <= alignof(AudioComponentPlugInInstance));

AUBase* construct(void* memory, AudioComponentInstance instance)
{
    return new (memory) ZvShellAU(instance);
}

void destruct(void* memory)
{
    std::launder(static_cast<ZvShellAU*>(memory))->~ZvShellAU();
}
}

extern "C" AudioComponentPlugInInterface* ZvShellAUFactory(const AudioComponentDescription*)
{
    AudioComponentPlugInInstance* block = ZvAuComponentBase::newPlugInInstance(sizeof(ZvShellAU));
    if (block == nullptr)
        return nullptr;
    block->mPlugInInterface.Open = ZvAuComponentBase::open;
    block->mPlugInInterface.Close = ZvAuComponentBase::close;
    block->mPlugInInterface.Lookup = ZvAuComponentBase::processLookup;
    block->mPlugInInterface.reserved = nullptr;
    block->mConstruct = construct;
    block->mDestruct = destruct;
    block->mPad[0] = nullptr;
    block->mPad[1] = nullptr;
    return &block->mPlugInInterface;
}
