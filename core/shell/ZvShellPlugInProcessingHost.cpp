/*
 * Keeps plug-ins in a slot table, passes sample-rate and block-size changes on to them, and serves
 * remote-memory calls from ordinary process memory. instantiatePlugIn fills a slot and attaches
 * the host; detach empties a slot without shrinking the table, so the other indices stay valid.
 * Meter and analysis requests both go through sendRequest, which hands the plug-in an address to
 * fill. The block heap at the end only does bookkeeping on offsets: with a pending host set, its
 * frees wait in that host's list until release brings the reference count to zero.
 */
#include "core/shell/ZvShellPlugInProcessingHost.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IVekPlugInEnvironment.h"
#include "core/framework/VekStatus.h"
#include "core/log/ZvDebugLog.h"
#include "core/messaging/DspMessage.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

namespace
{
constexpr std::uint32_t kMeterReadCode = 0x1000000;
constexpr std::uint32_t kAnalysisReadCode = 0x1000002;
constexpr std::int32_t kMaxAnalysisLength = 2048;
// Room for the longest row: 2048 values of 4 bytes are 8192 bytes. Raising kMaxAnalysisLength
// means raising this too, or the copy in collectAnalysisData could run past the buffer.
constexpr std::size_t kAnalysisBytesPerRow = 8192;
constexpr std::size_t kAnalysisHeaderBytes = 8;

// The out-of-band request the plug-in answers: {u32 code, u32 capacity in words, destination pointer}.
void sendRequest(IVekPlugIn& plugIn, std::uint32_t code, std::uint32_t capacityInWords, void* destination)
{
    // Code and capacity take 4 bytes each and the pointer 8 on a 64-bit build, 16 in all. Only the
    // address travels in the message, so the destination must stay valid until the plug-in has
    // answered.
    DspMessage message(1, 16);
    std::uint8_t* payload = message.getData();
    std::memcpy(payload, &code, 4);
    std::memcpy(payload + 4, &capacityInWords, 4);
    std::memcpy(payload + 8, &destination, sizeof destination);
    plugIn.receiveMessage(message);
}
}

ZvShellPlugInProcessingHost::ZvShellPlugInProcessingHost(IVekPlugInEnvironment* environmentIn)
    : environment(environmentIn)
{
}

ZvShellPlugInProcessingHost::~ZvShellPlugInProcessingHost()
{
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
    {
        IVekPlugIn* plugIn = slots[slot];
        if (plugIn == nullptr)
            continue;
        if (plugIn->getSlotRecord() != 0)
            logMessage(4, "PH[%p]: Removing PlugIn %p from Slot %d\n", static_cast<void*>(this),
                       static_cast<void*>(plugIn), static_cast<int>(slot));
        // The plug-in is not destroyed, only told that it has no host any more, so it does not
        // keep a pointer to this dying object. onPlugInRemoved is not called on this path.
        detach(plugIn, slot);
    }
}

int ZvShellPlugInProcessingHost::onPlugInAdded(int, IVekPlugIn*) { return 0; }
int ZvShellPlugInProcessingHost::onPlugInRemoved(int, IVekPlugIn*) { return 0; }
void ZvShellPlugInProcessingHost::onFirstReference() {}
void ZvShellPlugInProcessingHost::onLastRelease() {}

void ZvShellPlugInProcessingHost::addRef()
{
    // The hook runs while the count is still 0, and runs again if the count climbs from 0 after a
    // last release.
    if (referenceCount == 0)
        onFirstReference();
    ++referenceCount;
}

void ZvShellPlugInProcessingHost::release()
{
    if (referenceCount <= 0)
        return;
    if (--referenceCount != 0)
        return;
    onLastRelease();
    std::vector<PendingFree> frees;
    // The list is swapped out first, so the loop walks a local vector and the member starts empty
    // for the next round of references. It calls freeNow because free would queue the address
    // again while a pending host is set. Each queued heap must still be alive here.
    frees.swap(pendingFrees);
    for (const PendingFree& pending : frees)
        pending.heap->freeNow(pending.address);
}

void ZvShellPlugInProcessingHost::addPendingFree(ZvBlockHeap* heap, std::uint32_t address)
{
    // Until release works through the queue, the block stays allocated in its heap, so allocate
    // cannot hand out its range again.
    if (heap != nullptr && address != 0)
        pendingFrees.push_back({ heap, address });
}

void ZvShellPlugInProcessingHost::setSampleRate(const double& rate)
{
    // A rate equal to the current one also ends here: setting 44100 on a fresh host notifies no
    // one.
    if (!std::isfinite(rate) || rate <= 0.0 || rate == sampleRate)
        return;
    sampleRate = rate;
    // A local copy keeps every plug-in of this pass on the same rate, even if a callback changes
    // the member. Callbacks must not add a plug-in, since growing slots would invalidate the loop.
    const double stored = sampleRate;
    for (IVekPlugIn* plugIn : slots)
    {
        if (plugIn == nullptr)
            continue;
        plugIn->setSampleRate(stored);
        if (environment != nullptr)
            environment->sampleRateChanged(plugIn, stored);
    }
}

VekRemoteBlock ZvShellPlugInProcessingHost::allocateRemoteBlock(std::uint32_t length, const char* name)
{
    RemoteBlock block;
    block.length = length;
    // A zero-length block still gets one byte, so its handle is non-null and unique, while the
    // recorded length stays 0 and no data can be written to it. The bytes are not initialised.
    block.memory.reset(new (std::nothrow) std::uint8_t[length > 0 ? length : 1]);
    if (!block.memory)
        return nullptr;
    try
    {
        block.name = name != nullptr ? name : "";
        void* address = block.memory.get();
        // The address of the array is both handle and map key; moving the block into the map moves
        // ownership but not the array. If the name or the map entry cannot be allocated, the
        // unique_ptr frees the memory on the way out.
        remoteBlocks.emplace(reinterpret_cast<std::uintptr_t>(address), std::move(block));
        return address;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void ZvShellPlugInProcessingHost::freeRemoteBlock(VekRemoteBlock block)
{
    // A handle that is not in the map, null included, erases nothing.
    remoteBlocks.erase(reinterpret_cast<std::uintptr_t>(block));
}

const ZvShellPlugInProcessingHost::RemoteBlock* ZvShellPlugInProcessingHost::findBlock(VekRemoteBlock block) const
{
    const auto found = remoteBlocks.find(reinterpret_cast<std::uintptr_t>(block));
    return found != remoteBlocks.end() ? &found->second : nullptr;
}

int ZvShellPlugInProcessingHost::writeRemoteBlock(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                                                  const void* source)
{
    const RemoteBlock* entry = findBlock(block);
    if (entry == nullptr)
        return kVekNoHost;
    // The sum is taken in 64 bits: offset 0xFFFFFFFF plus length 2 would wrap to 1 in 32 bits and
    // pass. A write that does not fit is refused whole, unlike a read, which is shortened.
    if (std::uint64_t{ offset } + length > entry->length || (source == nullptr && length > 0))
        return kVekNotEnoughRemoteMemory;
    if (length > 0)
        std::memcpy(entry->memory.get() + offset, source, length);
    return kVekNoError;
}

int ZvShellPlugInProcessingHost::readRemoteBlock(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                                                 void* destination)
{
    const RemoteBlock* entry = findBlock(block);
    if (entry == nullptr)
        return kVekNoHost;
    std::uint64_t count = length;
    // With a 100-byte block, offset 90 and length 20 give 110, so only 10 bytes are copied. The
    // call still returns kVekNoError and leaves the rest of the destination untouched, so the log
    // line is the only sign of a short read.
    if (std::uint64_t{ offset } + length > entry->length)
    {
        logMessage(1, "Requested Length extends past remote block; truncating!\n");
        // This must come before the subtraction, which would wrap for an offset beyond the end. An
        // offset exactly at the end passes and copies nothing.
        if (offset > entry->length)
            return kVekNotEnoughRemoteMemory;
        count = entry->length - offset;
    }
    if (count > 0)
    {
        if (destination == nullptr)
            return kVekNotEnoughRemoteMemory;
        std::memcpy(destination, entry->memory.get() + offset, static_cast<std::size_t>(count));
    }
    return kVekNoError;
}

int ZvShellPlugInProcessingHost::readPlugInState(IVekPlugIn* plugIn, VekSlotRecord, std::uint32_t position,
                                                 std::uint32_t length, void* destination)
{
    if (plugIn == nullptr)
        return kVekNoSuchPlugIn;
    const void* state = plugIn->getDspStateMemory();
    if (state == nullptr)
        return kVekInstanceNotFound;
    if (length > 0 && destination != nullptr)
        std::memcpy(destination, static_cast<const std::uint8_t*>(state) + position, length);
    return kVekNoError;
}

VekRuntimeArchitecture ZvShellPlugInProcessingHost::getRuntimeArchitecture() const
{
    return withoutCoefficientTarget ? kVekArchitectureNativeShellNoTarget : kVekArchitectureNativeShell;
}

int ZvShellPlugInProcessingHost::instantiatePlugIn(IVekPlugIn* plugIn, void*, int argument)
{
    if (plugIn == nullptr)
        return kVekNoSuchPlugIn;
    const std::string name = plugIn->getName(argument);
    int result = TestInstantiatePlugIn(plugIn);
    // A shortage of remote memory is not final: the plug-in still gets a slot and the host, but
    // onPlugInAdded is skipped and the shortage is returned.
    if (result != kVekNoError && result != kVekNotEnoughRemoteMemory)
    {
        logMessage(1, "Error: Instantiate Plugin: TestInstantiatePlugIn returned %d for %s[%p]\n", result,
                   name.c_str(), static_cast<void*>(plugIn));
        return result;
    }

    // The first empty slot is reused before the table grows: with slots {A, empty, C} the new
    // plug-in gets index 1, with {A, B} it is appended as index 2.
    std::size_t index = 0;
    while (index < slots.size() && slots[index] != nullptr)
        ++index;
    logMessage(4, "PH[%p]: Found Slot %d for PlugIn %p\n", static_cast<void*>(this), static_cast<int>(index),
               static_cast<void*>(plugIn));
    if (index == slots.size())
    {
        logMessage(4, "PH[%p]: Added Slot %d during instantiation\n", static_cast<void*>(this),
                   static_cast<int>(index));
        slots.push_back(plugIn);
    }
    else
    {
        slots[index] = plugIn;
    }
    ++plugInCount;

    // The hook's result becomes the return value, but a failure there does not undo the insertion:
    // the plug-in keeps its slot and is still attached below.
    if (result != kVekNotEnoughRemoteMemory)
        result = onPlugInAdded(static_cast<int>(index), plugIn);
    plugIn->setProcessingHost(this);
    return result;
}

int ZvShellPlugInProcessingHost::TestInstantiatePlugIn(IVekPlugIn*)
{
    if (maximumPlugIns >= 0 && plugInCount >= maximumPlugIns)
        return kVekNoRemoteSlots;
    return testInstantiateHook();
}

void ZvShellPlugInProcessingHost::detach(IVekPlugIn* plugIn, std::size_t slot)
{
    // The entry is cleared rather than erased, because erasing would shift later plug-ins to other
    // indices. The caller must have checked that the slot holds this plug-in, or plugInCount goes
    // wrong.
    slots[slot] = nullptr;
    --plugInCount;
    plugIn->setProcessingHost(nullptr);
}

int ZvShellPlugInProcessingHost::removePlugIn(IVekPlugIn* plugIn)
{
    if (plugIn == nullptr)
        return kVekNoSuchPlugIn;
    const VekSlotRecord record = plugIn->getSlotRecord();
    // The plug-in's own record serves as the index, so it is checked against the table first; a
    // stale record then cannot empty a slot that belongs to another plug-in.
    if (record > 0 && static_cast<std::uint64_t>(record) < slots.size()
        && slots[static_cast<std::size_t>(record)] == plugIn)
    {
        const int index = static_cast<int>(record);
        logMessage(4, "PH[%p]: Removing PlugIn %p from Slot %d\n", static_cast<void*>(this),
                   static_cast<void*>(plugIn), index);
        // The hook runs before detach, while the plug-in is still in its slot and attached. Its
        // result is returned but does not stop the removal.
        const int result = onPlugInRemoved(index, plugIn);
        detach(plugIn, static_cast<std::size_t>(index));
        return result;
    }
    if (record == 0)
    {
        for (std::size_t slot = 0; slot < slots.size(); ++slot)
        {
            if (slots[slot] == plugIn)
            {
                detach(plugIn, slot);
                break;
            }
        }
    }
    return kVekNoSuchPlugIn;
}

int ZvShellPlugInProcessingHost::sendCoefficients(int, IVekPlugIn*, VekSlotRecord, std::uint32_t, const void*)
{
    return kVekNoHost;
}

int ZvShellPlugInProcessingHost::sendMessage(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord,
                                             std::uint32_t sizeInWords, const void* data)
{
    // Goes through the virtual sendCoefficients, so a subclass that overrides that one changes
    // both sends.
    return sendCoefficients(target, plugIn, slotRecord, sizeInWords, data);
}

int ZvShellPlugInProcessingHost::announceMeterRead(int, IVekPlugIn*, VekSlotRecord, std::uint32_t, const void*)
{
    return kVekNoHost;
}

int ZvShellPlugInProcessingHost::requestMeterData(IVekPlugIn* plugIn, VekSlotRecord, int, int countInWords,
                                                  void* destination)
{
    // The return value is kVekNoHost whether or not a request went out, so it does not tell the
    // caller if the destination was filled.
    if (!withoutCoefficientTarget && plugIn != nullptr && destination != nullptr && countInWords > 0)
        sendRequest(*plugIn, kMeterReadCode, static_cast<std::uint32_t>(countInWords), destination);
    return kVekNoHost;
}

int ZvShellPlugInProcessingHost::readAnalysisData(IVekPlugIn*, VekSlotRecord, std::int32_t*) { return kVekNoHost; }

int ZvShellPlugInProcessingHost::collectAnalysisData(IVekPlugIn* plugIn, VekSlotRecord, std::int32_t* request)
{
    if (withoutCoefficientTarget || plugIn == nullptr || request == nullptr)
        return kVekNoError;
    // The request array is input and output: count and length come in as its first two values, and
    // the results are written from index 2 on. It therefore needs room for 2 + count * length
    // values.
    const std::int32_t count = request[0];
    const std::int32_t length = request[1];
    if (count < 0 || length < 0 || length > kMaxAnalysisLength)
        return kVekNotEnoughRemoteMemory;

    // A count of 2 gives 2 * 8192 + 8 = 16392 bytes, announced to the plug-in as 4098 words. The
    // buffer is sized for full rows whatever the length asked for.
    const std::size_t bytes = static_cast<std::size_t>(count) * kAnalysisBytesPerRow + kAnalysisHeaderBytes;
    try
    {
        analysisBuffer.resize(bytes);
    }
    catch (const std::exception&)
    {
        return kVekNotEnoughMemory;
    }
    // The buffer is read as soon as this returns, so the plug-in has to answer inside
    // receiveMessage.
    sendRequest(*plugIn, kAnalysisReadCode, static_cast<std::uint32_t>(bytes / 4), analysisBuffer.data());
    const std::size_t values = static_cast<std::size_t>(count) * static_cast<std::size_t>(length);
    // The values are copied as one run after the 8 header bytes. For count 2 and length 512 that
    // is 1024 values, or 4096 bytes.
    if (values > 0)
        std::memcpy(request + 2, analysisBuffer.data() + kAnalysisHeaderBytes, values * 4);
    return kVekNoError;
}

VekSlotRecord ZvShellPlugInProcessingHost::getPlugInSlotRecord(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size() || slots[static_cast<std::size_t>(index)] == nullptr)
        return 0;
    return slots[static_cast<std::size_t>(index)]->getSlotRecord();
}

IVekPlugIn* ZvShellPlugInProcessingHost::getPlugIn(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size())
        return nullptr;
    return slots[static_cast<std::size_t>(index)];
}

void ZvShellPlugInProcessingHost::setBlockSize(int size)
{
    if (size < 0)
        return;
    blockSize = size;
    for (IVekPlugIn* plugIn : slots)
    {
        if (plugIn == nullptr)
            continue;
        // Unlike the sample rate, an unchanged size is passed on again.
        plugIn->setBlockSize(size);
        if (environment != nullptr)
            environment->blockSizeChanged(plugIn, size);
    }
}

float* ZvShellPlugInProcessingHost::scratchBuffer(std::unique_ptr<float[]>& buffer)
{
    // Made on first use and zero-filled by the trailing (). If the allocation fails the pointer
    // stays null, and the next call tries again.
    if (!buffer && blockSize > 0)
        buffer.reset(new (std::nothrow) float[static_cast<std::size_t>(blockSize)]());
    return buffer.get();
}

float* ZvShellPlugInProcessingHost::getScratchBuffer1() { return scratchBuffer(scratch1); }
float* ZvShellPlugInProcessingHost::getScratchBuffer2() { return scratchBuffer(scratch2); }

void ZvShellPlugInProcessingHost::printState(std::FILE* stream)
{
    if (stream != nullptr)
        std::fputs("Not Implemented\n", stream);
}

// --- ZvBlockHeap ------------------------------------------------------------------------------------------

ZvBlockHeap::ZvBlockHeap(const char* nameIn, std::uint32_t baseIn, std::uint32_t size)
    : name(nameIn != nullptr ? nameIn : ""), base(baseIn)
{
    // Ranges are kept as offsets from base, and base is added only to returned addresses. Since
    // address 0 means failure, base must not be 0.
    if (size > 0)
        freeRanges.emplace(0u, size);
}

std::uint32_t ZvBlockHeap::allocate(std::uint32_t size, const char* blockName)
{
    if (size == 0)
        return 0;
    for (auto range = freeRanges.begin(); range != freeRanges.end(); ++range)
    {
        if (range->second < size)
            continue;
        // The range is keyed by its start, so it is replaced rather than shrunk in place. Taking
        // 30 bytes from range 0 of size 100 gives a block at 0 and leaves range 30 of size 70.
        const std::uint32_t offset = range->first;
        const std::uint32_t rest = range->second - size;
        freeRanges.erase(range);
        if (rest > 0)
            freeRanges.emplace(offset + size, rest);
        blocks.emplace(offset, Block{ offset, size, 0, blockName != nullptr ? blockName : "" });
        return base + offset;
    }
    return 0;
}

void ZvBlockHeap::free(std::uint32_t address)
{
    if (pendingHost != nullptr)
    {
        pendingHost->addPendingFree(this, address);
        return;
    }
    freeNow(address);
}

void ZvBlockHeap::freeNow(std::uint32_t address)
{
    if (address == 0)
        return;
    // Only the start address of a block is found; an address inside one is treated as unallocated.
    const std::uint32_t offset = address - base;
    const auto found = blocks.find(offset);
    if (found == blocks.end())
    {
        logMessage(1, "Error: Attempt to free an unallocated block from Heap[%s] addr=0x%x\n", name.c_str(), address);
        return;
    }
    const std::uint64_t blockEnd = std::uint64_t{ offset } + found->second.size;
    // Example: freeing offset 10, size 20, between free ranges 0 of size 10 and 30 of size 70. The
    // range at 30 starts at blockEnd, which makes the size 90; the one at 0 ends at 10, which
    // makes it 100 at offset 0.
    std::uint32_t mergedOffset = offset;
    std::uint64_t mergedSize = found->second.size;

    const auto next = freeRanges.upper_bound(offset);
    if (next != freeRanges.end() && next->first == blockEnd)
    {
        mergedSize += next->second;
        freeRanges.erase(next);
    }
    // Looked up again because the erase above may have invalidated the first iterator.
    const auto after = freeRanges.upper_bound(offset);
    if (after != freeRanges.begin())
    {
        const auto before = std::prev(after);
        if (std::uint64_t{ before->first } + before->second == offset)
        {
            mergedOffset = before->first;
            mergedSize += before->second;
            freeRanges.erase(before);
        }
    }
    freeRanges[mergedOffset] = static_cast<std::uint32_t>(mergedSize);
    // Erased last, since the sizes above are read through this iterator.
    blocks.erase(found);
}

std::vector<ZvBlockHeap::Range> ZvBlockHeap::getFreeRanges() const
{
    std::vector<Range> ranges;
    for (const auto& [offset, size] : freeRanges)
        ranges.push_back({ offset, size });
    return ranges;
}
