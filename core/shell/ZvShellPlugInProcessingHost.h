#pragma once

// The in-process processing host that every format shell embeds. Plug-ins run inside the host's process:
// remote blocks are plain heap blocks, coefficient and message sends answer "no host" (the native flusher
// hands messages to the plug-in itself), and a meter request becomes an out-of-band message to the plug-in.
// Thread contract: as IVekPlugInProcessingHost (the thread that owns the shell; never the audio thread).

#include "core/framework/IVekPlugInProcessingHost.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZvBlockHeap;

class ZvShellPlugInProcessingHost : public IVekPlugInProcessingHost
{
public:
    // Message thread: `environment` (not owned, may be null) receives the sample-rate and block-size notices.
    explicit ZvShellPlugInProcessingHost(IVekPlugInEnvironment* environment = nullptr);
    ~ZvShellPlugInProcessingHost() override;

    ZvShellPlugInProcessingHost(const ZvShellPlugInProcessingHost&) = delete;
    ZvShellPlugInProcessingHost& operator=(const ZvShellPlugInProcessingHost&) = delete;

    // Message thread: while set, the host runs without a coefficient target (architecture 14): meter
    // requests send nothing and analysis collection fills nothing. The AAX shell sets it after construction.
    void setRunsWithoutCoefficientTarget(bool on) { withoutCoefficientTarget = on; }
    bool runsWithoutCoefficientTarget() const { return withoutCoefficientTarget; }

    int onPlugInAdded(int slotIndex, IVekPlugIn* plugIn) override;
    int onPlugInRemoved(int slotIndex, IVekPlugIn* plugIn) override;
    void onFirstReference() override;
    void onLastRelease() override;

    int reserved06() override { return 0; }
    void reserved07() override {}

    void setEnvironment(IVekPlugInEnvironment* environment) override { this->environment = environment; }
    IVekPlugInEnvironment* getEnvironment() const override { return environment; }

    void addRef() override;
    void release() override;

    bool reserved12() override { return true; }
    void reserved13() override {}
    int reserved14() override { return 0; }

    // A rate that is not finite and positive is ignored.
    void setSampleRate(const double& rate) override;

    int reserved16() override { return 0; }

    const char* getHostInfoText() const override { return "n/a"; }
    int getUnconnectedInputSlot() const override { return 0; }
    int getUnconnectedOutputSlot() const override { return 0; }

    VekRemoteBlock allocateRemoteBlock(std::uint32_t length, const char* name) override;
    void freeRemoteBlock(VekRemoteBlock block) override;
    int writeRemoteBlock(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                         const void* source) override;
    int readRemoteBlock(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                        void* destination) override;
    // 2 for a null plug-in.
    int readPlugInState(IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::uint32_t position, std::uint32_t length,
                        void* destination) override;

    VekRuntimeArchitecture getRuntimeArchitecture() const override;
    VekRuntimeArchitecture getRuntimeArchitecture2() const override { return getRuntimeArchitecture(); }

    int reserved27() override { return 0; }
    int getByteOrder() const override { return 0; }
    int testInstantiateHook() override { return 0; }

    // 2 for a null plug-in.
    int instantiatePlugIn(IVekPlugIn* plugIn, void* reserved, int argument) override;
    int TestInstantiatePlugIn(IVekPlugIn* plugIn) override;
    int removePlugIn(IVekPlugIn* plugIn) override;

    int sendCoefficients(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::uint32_t sizeInWords,
                         const void* data) override;
    int sendMessage(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::uint32_t sizeInWords,
                    const void* data) override;
    int announceMeterRead(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::uint32_t sizeInWords,
                          const void* data) override;
    // Sends nothing for a null plug-in or destination or a count below 1.
    int requestMeterData(IVekPlugIn* plugIn, VekSlotRecord slotRecord, int offsetInWords, int countInWords,
                         void* destination) override;

    int reserved37() override { return 6; }

    int readAnalysisData(IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::int32_t* request) override;
    // A request with a negative count, or a length outside 0 .. 2048, is refused with 4 and left untouched;
    // 5 when the analysis buffer cannot be made.
    int collectAnalysisData(IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::int32_t* request) override;

    int reserved40() override { return 0; }
    int reserved41() override { return 0; }
    int reserved42() override { return -1; }
    int reserved43() override { return 0; }

    int getPlugInCount() const override { return plugInCount; }
    VekSlotRecord getPlugInSlotRecord(int index) const override;
    IVekPlugIn* getPlugIn(int index) const override;

    void reserved47() override {}
    void reserved48() override {}
    void reserved49() override {}
    void reserved50() override {}
    bool reserved51() override { return false; }
    int reserved52() override { return 0; }

    double getSampleRate() const override { return sampleRate; }

    int reserved54() override { return 0; }
    int reserved55() override { return 0; }
    int reserved56() override { return 0; }
    int reserved57() override { return 0; }
    bool reserved58() override { return false; }
    bool reserved59() override { return true; }
    bool reserved60() override { return true; }
    double reserved61() override { return 0.0; }
    double reserved62() override { return 0.0; }
    double reserved63() override { return 0.0; }
    double reserved64() override { return 0.0; }
    double reserved65() override { return 0.0; }
    double reserved66() override { return 0.0; }

    // A negative size is ignored.
    void setBlockSize(int size) override;
    // nullptr while the block size is 0 (nothing is made then).
    float* getScratchBuffer1() override;
    float* getScratchBuffer2() override;

    int reserved70() override { return -1; }

    void clearFlag() override { flag = 0; }
    void setFlag() override { flag = 1; }
    std::uint8_t getFlag() const override { return flag; }

    int getStatusWord() const override { return statusWord; }
    void printState(std::FILE* stream) override;

    void reserved76() override {}

    const char* getClassName() const override { return "ZvShellPlugInProcessingHost"; }

    int reserved78() override { return 0; }
    void reserved79() override {}
    void reserved80() override {}
    void reserved81() override {}

    // Message thread: the block size of the last setBlockSize (0 until set).
    int getBlockSize() const { return blockSize; }
    // Message thread: queues a block of `heap` for freeing at the last release (nothing for address 0).
    void addPendingFree(ZvBlockHeap* heap, std::uint32_t address);

private:
    struct RemoteBlock
    {
        std::uint64_t length = 0;
        std::string name;
        std::unique_ptr<std::uint8_t[]> memory;
    };
    struct PendingFree
    {
        ZvBlockHeap* heap;
        std::uint32_t address;
    };

    const RemoteBlock* findBlock(VekRemoteBlock block) const;
    float* scratchBuffer(std::unique_ptr<float[]>& buffer);
    void detach(IVekPlugIn* plugIn, std::size_t slot);

    IVekPlugInEnvironment* environment;
    std::int32_t maximumPlugIns = 0;
    std::int32_t plugInCount = 0;
    std::vector<IVekPlugIn*> slots;
    double sampleRate = 44100.0;
    std::int32_t blockSize = 0;
    std::int32_t referenceCount = 0;
    std::vector<PendingFree> pendingFrees;
    std::unique_ptr<float[]> scratch1;
    std::unique_ptr<float[]> scratch2;
    std::uint8_t flag = 0;
    bool withoutCoefficientTarget = false;
    std::int32_t statusWord = 0;
    std::vector<std::uint8_t> analysisBuffer;
    std::map<std::uintptr_t, RemoteBlock> remoteBlocks;
};

// A heap of blocks inside one processing-side address range. Blocks are taken first fit from the free
// ranges; a freed block merges with the free ranges it touches. With a pending-free list the heap only
// queues frees (the processing host runs them at its last release). Message thread only.
class ZvBlockHeap
{
public:
    // `size` bytes starting at processing-side address `base`, all free.
    ZvBlockHeap(const char* name, std::uint32_t base, std::uint32_t size);

    // The address of a new block of `size` bytes (a positive size), or 0 when no free range holds it.
    std::uint32_t allocate(std::uint32_t size, const char* name);
    // Frees the block at `address`; 0 is ignored, an address that is no block is logged and ignored.
    void free(std::uint32_t address);

    // Routes frees to `host`'s pending list (nullptr: free at once).
    void setPendingFreeHost(ZvShellPlugInProcessingHost* host) { pendingHost = host; }

    struct Range
    {
        std::uint32_t offset;
        std::uint32_t size;
    };
    // Free ranges in offset order.
    std::vector<Range> getFreeRanges() const;
    std::size_t getNumBlocks() const { return blocks.size(); }

private:
    // Frees at once, whatever the pending-free routing.
    void freeNow(std::uint32_t address);
    friend class ZvShellPlugInProcessingHost;

    struct Block
    {
        std::uint32_t offset;
        std::uint32_t size;
        std::uint8_t flag;
        std::string name;
    };

    std::string name;
    std::uint32_t base;
    std::map<std::uint32_t, Block> blocks;
    std::map<std::uint32_t, std::uint32_t> freeRanges; // offset -> size
    ZvShellPlugInProcessingHost* pendingHost = nullptr;
};
