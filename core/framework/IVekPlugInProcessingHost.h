#pragma once

// The processing host: owner of plug-in slots, of named memory blocks on the processing side and of the
// channel for DSP messages. ZvShellPlugInProcessingHost is the in-process implementation that every shell
// embeds; the remote-DSP operations keep their place in the order below and answer fixed results.
//
// Threads: every operation runs on the thread that owns the shell (the host's message thread). The audio
// thread never calls the processing host. Results are the framework's status codes (core/framework/VekStatus.h).
//
// The operations are declared in their table order; the destructor keeps its place (fifth).

#include "core/framework/VekRuntimeArchitecture.h"

#include <cstdint>
#include <cstdio>

class IVekPlugIn;
class IVekPlugInEnvironment;

// Handle of a block allocated by allocateRemoteBlock; nullptr means no block.
using VekRemoteBlock = void*;

// The processing host's record of the slot that holds a plug-in (a slot index in the native host);
// 0 means none. The plug-in stores it and passes it back with its meter, analysis, state and message calls.
using VekSlotRecord = std::intptr_t;

class IVekPlugInProcessingHost
{
public:
    // Message thread: hook after a plug-in took slot `slotIndex`; returns a status (0 natively).
    virtual int onPlugInAdded(int slotIndex, IVekPlugIn* plugIn) = 0;
    // Message thread: hook after a plug-in left slot `slotIndex`; returns a status (0 natively).
    virtual int onPlugInRemoved(int slotIndex, IVekPlugIn* plugIn) = 0;
    // Message thread: hook for the first addRef.
    virtual void onFirstReference() = 0;
    // Message thread: hook for the last release.
    virtual void onLastRelease() = 0;

    // Message thread: removes (detaches) every plug-in still in a slot; does not free registered blocks.
    virtual ~IVekPlugInProcessingHost() = default;

    // Message thread: reserved (answers 0).
    virtual int reserved06() = 0;
    // Message thread: reserved (does nothing).
    virtual void reserved07() = 0;

    // Message thread: stores the environment that receives sample-rate and block-size notices (not owned).
    virtual void setEnvironment(IVekPlugInEnvironment* environment) = 0;
    // Any thread that owns the shell: the environment, or nullptr.
    virtual IVekPlugInEnvironment* getEnvironment() const = 0;

    // Message thread: reference count up (onFirstReference at 0 -> 1).
    virtual void addRef() = 0;
    // Message thread: reference count down; at 0 onLastRelease, then the pending block frees.
    virtual void release() = 0;

    // Message thread: reserved (answers true).
    virtual bool reserved12() = 0;
    // Message thread: reserved (does nothing).
    virtual void reserved13() = 0;
    // Message thread: reserved (answers 0).
    virtual int reserved14() = 0;

    // Message thread: a changed rate is stored and passed to every plug-in in a slot, each followed by the
    // environment's sample-rate notice; an unchanged rate does nothing.
    virtual void setSampleRate(const double& rate) = 0;

    // Message thread: reserved (answers 0).
    virtual int reserved16() = 0;

    // Message thread: a static description of the host ("n/a" natively); never null.
    virtual const char* getHostInfoText() const = 0;

    // Message thread: the slot number that a plug-in's connectInput treats as "not connected" (0 natively).
    virtual int getUnconnectedInputSlot() const = 0;
    // Message thread: the same for outputs (0 natively).
    virtual int getUnconnectedOutputSlot() const = 0;

    // Message thread: a new block of `length` bytes named `name` (nullptr reads as ""), registered under
    // its address; nullptr when none could be made. The caller frees it with freeRemoteBlock.
    virtual VekRemoteBlock allocateRemoteBlock(std::uint32_t length, const char* name) = 0;
    // Message thread: unregisters and frees a block this host allocated; anything else is ignored.
    virtual void freeRemoteBlock(VekRemoteBlock block) = 0;
    // Message thread: copies `length` bytes into the block at `offset`. 6 for a block this host did not
    // allocate, 4 (nothing copied) when the range does not fit; 0 on success. Overflow-safe range check.
    virtual int writeRemoteBlock(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                                 const void* source) = 0;
    // Message thread: copies from the block at `offset`. 6 for an unknown block; 4 (nothing copied) when
    // `offset` lies beyond the block; a range running past the end is truncated to it (with a log line);
    // 0 otherwise. Overflow-safe range check.
    virtual int readRemoteBlock(VekRemoteBlock block, std::uint32_t offset, std::uint32_t length,
                                void* destination) = 0;
    // Message thread: copies `length` bytes at `position` from the plug-in's DSP state memory
    // (IVekPlugIn::getDspStateMemory). 9 when the plug-in has none; 0 otherwise. The caller keeps the
    // range inside the plug-in's state (the host cannot see its size).
    virtual int readPlugInState(IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::uint32_t position,
                                std::uint32_t length, void* destination) = 0;

    // Any thread that owns the shell: 13, or 14 while the host runs without a coefficient target.
    virtual VekRuntimeArchitecture getRuntimeArchitecture() const = 0;
    // The same answer (second entry of the outboard model).
    virtual VekRuntimeArchitecture getRuntimeArchitecture2() const = 0;

    // Message thread: reserved (answers 0).
    virtual int reserved27() = 0;

    // Message thread: 0 when the processing side shares the plug-in's byte order (always natively).
    virtual int getByteOrder() const = 0;

    // Message thread: the inner test of TestInstantiatePlugIn (answers 0).
    virtual int testInstantiateHook() = 0;

    // Message thread: puts the plug-in into the first free slot (or a new one), runs onPlugInAdded and
    // attaches the plug-in to this host (IVekPlugIn::setProcessingHost). `reserved` is ignored; `argument`
    // is passed on by the caller. Returns TestInstantiatePlugIn's refusal, else onPlugInAdded's status.
    virtual int instantiatePlugIn(IVekPlugIn* plugIn, void* reserved, int argument) = 0;
    // Message thread: 7 when the slot maximum (0 or more) is reached, else testInstantiateHook's answer.
    virtual int TestInstantiatePlugIn(IVekPlugIn* plugIn) = 0;
    // Message thread: frees the plug-in's slot and detaches it (setProcessingHost(nullptr)); 2 for null or
    // a plug-in without a slot record, else onPlugInRemoved's status.
    virtual int removePlugIn(IVekPlugIn* plugIn) = 0;

    // Flush or message thread: sends `sizeInWords` 32-bit words of coefficient data to the DSP side of
    // the plug-in's slot. The native host answers 6 and does nothing.
    virtual int sendCoefficients(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord,
                                 std::uint32_t sizeInWords, const void* data) = 0;
    // Flush or message thread: the same for an out-of-band message (natively passed to sendCoefficients).
    virtual int sendMessage(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::uint32_t sizeInWords,
                            const void* data) = 0;
    // Message thread: announces a meter read to the DSP side (6 natively, nothing done).
    virtual int announceMeterRead(int target, IVekPlugIn* plugIn, VekSlotRecord slotRecord,
                                  std::uint32_t sizeInWords, const void* data) = 0;
    // Message thread: asks the plug-in's DSP for `countInWords` meter words into `destination`. Natively
    // the plug-in itself receives a kind-1 message {u32 0x1000000, u32 countInWords, destination pointer}
    // through receiveMessage, and writes no more than that (nothing is sent while the host runs without a
    // coefficient target). Answers 6 natively.
    virtual int requestMeterData(IVekPlugIn* plugIn, VekSlotRecord slotRecord, int offsetInWords,
                                 int countInWords, void* destination) = 0;

    // Message thread: reserved (answers 6).
    virtual int reserved37() = 0;

    // Message thread: the analysis-data read of the outboard model (answers 6 natively).
    // `request` is {count, length, then count x length 32-bit values to fill}.
    virtual int readAnalysisData(IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::int32_t* request) = 0;
    // Message thread: fills `request` (layout as above, length at most 2048) from the plug-in's analysis
    // answer; nothing while the host runs without a coefficient target. Answers 0.
    virtual int collectAnalysisData(IVekPlugIn* plugIn, VekSlotRecord slotRecord, std::int32_t* request) = 0;

    // Message thread: reserved (answer 0, 0, -1, 0).
    virtual int reserved40() = 0;
    virtual int reserved41() = 0;
    virtual int reserved42() = 0;
    virtual int reserved43() = 0;

    // Message thread: number of occupied slots.
    virtual int getPlugInCount() const = 0;
    // Message thread: the slot record of the plug-in in slot `index`; 0 for an index outside the slots.
    virtual VekSlotRecord getPlugInSlotRecord(int index) const = 0;
    // Message thread: the plug-in in slot `index`, nullptr for a free slot or an index out of range.
    virtual IVekPlugIn* getPlugIn(int index) const = 0;

    // Message thread: reserved (do nothing).
    virtual void reserved47() = 0;
    virtual void reserved48() = 0;
    virtual void reserved49() = 0;
    virtual void reserved50() = 0;
    // Message thread: reserved (answers false).
    virtual bool reserved51() = 0;
    // Message thread: reserved (answers 0).
    virtual int reserved52() = 0;

    // Message thread: the stored sample rate (44100 until set).
    virtual double getSampleRate() const = 0;

    // Message thread: reserved (answer 0).
    virtual int reserved54() = 0;
    virtual int reserved55() = 0;
    virtual int reserved56() = 0;
    virtual int reserved57() = 0;
    // Message thread: reserved (answers false).
    virtual bool reserved58() = 0;
    // Message thread: reserved (answer true).
    virtual bool reserved59() = 0;
    virtual bool reserved60() = 0;
    // Message thread: reserved (answer 0.0).
    virtual double reserved61() = 0;
    virtual double reserved62() = 0;
    virtual double reserved63() = 0;
    virtual double reserved64() = 0;
    virtual double reserved65() = 0;
    virtual double reserved66() = 0;

    // Message thread: stores the block size and tells every plug-in in a slot (IVekPlugIn::setBlockSize),
    // each followed by the environment's block-size notice.
    virtual void setBlockSize(int size) = 0;
    // Message thread: a zero-filled scratch array of block-size 32-bit values, made on first request and
    // kept for the host's life; its size is the block size at that first request.
    virtual float* getScratchBuffer1() = 0;
    virtual float* getScratchBuffer2() = 0;

    // Message thread: reserved (answers -1).
    virtual int reserved70() = 0;

    // Message thread: a flag of the host; nothing in the system reads it but getFlag.
    virtual void clearFlag() = 0;
    virtual void setFlag() = 0;
    virtual std::uint8_t getFlag() const = 0;

    // Flush thread (message thread): the host's status word (0 natively).
    virtual int getStatusWord() const = 0;
    // Message thread: writes a description of the host's state to `stream` ("Not Implemented\n" natively).
    virtual void printState(std::FILE* stream) = 0;

    // Message thread: reserved (does nothing).
    virtual void reserved76() = 0;

    // Any thread: the class name ("ZvShellPlugInProcessingHost"); static text.
    virtual const char* getClassName() const = 0;

    // Message thread: reserved (answers 0).
    virtual int reserved78() = 0;
    // Message thread: reserved (do nothing).
    virtual void reserved79() = 0;
    virtual void reserved80() = 0;
    virtual void reserved81() = 0;
};
