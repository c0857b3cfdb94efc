#pragma once

// What a plug-in may ask of its host side (transport: tempo, position, time signature) and where it sends
// its notices (sample rate, block size, parameter touch and release, value changes, going away), which the
// environment relays to the parameter handlers registered for that plug-in, in registration order.
// One environment is embedded in each shell (the VST2 shells also share a process-wide one).
//
// Threads: registration, removal and every notice run on the thread that owns the plug-in (the host's
// message thread). The one exception is the VST3 shell's offline processing, which sets queued values on
// the audio thread, so parametersChanged / parameterChanged may arrive there: the relay itself does not
// allocate or log, and a handler that has work for another thread posts it. The handler registry is guarded
// by a short lock that is never held while a handler runs; handlers may add or remove handlers during any
// notice (a handler added during a notice first hears the next one).

#include "core/framework/VekRuntimeArchitecture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class IVekPlugIn;
class IVekPlugInType;
class IVekPlugInTypeGroup;
class IZvPlugInUI;
class VekParameterHandler;

// The transport record (64 bytes). In updateTransport the caller's `flags` carries request bits on the way
// in and the transport flag bits on the way out. The initial values are the environment's at construction.
struct VekTransportRecord
{
    double sampleRate = 1.0;
    std::int64_t position = 0;
    double tempo = 120.0;
    std::int64_t mark = -1;
    std::int64_t rangeStart = -1;
    std::int64_t rangeEnd = -1;
    std::int32_t timeSignatureNumerator = 4;
    std::int32_t timeSignatureDenominator = 4;
    std::uint32_t flags = 0; // transport flags 0..4 in bits 0..4
    std::uint32_t spare = 0;
};
static_assert(sizeof(VekTransportRecord) == 64);
static_assert(offsetof(VekTransportRecord, tempo) == 16 && offsetof(VekTransportRecord, rangeStart) == 32);
static_assert(offsetof(VekTransportRecord, timeSignatureNumerator) == 48 && offsetof(VekTransportRecord, flags) == 56);

// Request bits of VekTransportRecord::flags for updateTransport (sample rate and position are always asked).
enum VekTransportRequest : std::uint32_t
{
    kVekRequestTransportFlags = 32,
    kVekRequestMark = 64,
    kVekRequestRange = 128,
    kVekRequestTempo = 256,
    kVekRequestTimeSignature = 512,
};

// Callbacks through which the host side answers transport questions; empty ones are not asked.
// Numbered as the outboard model numbers them: 0 sample rate, 1 tempo, 2 range, 3 time signature,
// 4 position, 5 mark, 6..10 transport flags 0..4. The shells enable the block and install tempo only.
struct VekHostCallbacks
{
    std::uint8_t enabled = 0;
    std::function<double()> sampleRate;
    std::function<double()> tempo;
    std::function<void(std::int64_t& start, std::int64_t& end)> range;
    std::function<void(std::int32_t& numerator, std::int32_t& denominator)> timeSignature;
    std::function<std::int64_t()> position;
    std::function<std::int64_t()> mark;
    std::function<bool()> transportFlag[5];
};

class IVekPlugInEnvironment
{
public:
    // Message thread: deletes the registered type groups (and so their types); leaves the handlers to
    // their owners, who must have removed them.
    virtual ~IVekPlugInEnvironment() = default;

    // --- Transport --------------------------------------------------------------------------------

    // Message thread: the callback block itself, for the shell to fill.
    virtual VekHostCallbacks& getHostCallbacks() = 0;
    // Message thread: copies the enable byte and the eleven callbacks.
    virtual void setHostCallbacks(const VekHostCallbacks& callbacks) = 0;
    // Thread of the caller that owns the plug-in: refreshes the record from the enabled callbacks the
    // request bits in `record.flags` ask for, then copies the whole record into `record`. No allocation.
    virtual void updateTransport(VekTransportRecord& record) = 0;
    // Message thread: store one transport field.
    virtual void setPosition(std::int64_t position) = 0;
    virtual void setMark(std::int64_t mark) = 0;
    virtual void setRangeStart(std::int64_t start) = 0;
    virtual void setRangeEnd(std::int64_t end) = 0;
    virtual void setRange(std::int64_t start, std::int64_t end) = 0;
    virtual void setTempo(double tempo) = 0;
    virtual void setTimeSignature(std::int32_t numerator, std::int32_t denominator) = 0;
    // Message thread: set or clear bit 0 .. 4 of the transport flags.
    virtual void setTransportFlag0(bool on) = 0;
    virtual void setTransportFlag1(bool on) = 0;
    virtual void setTransportFlag2(bool on) = 0;
    virtual void setTransportFlag3(bool on) = 0;
    virtual void setTransportFlag4(bool on) = 0;

    // --- Types ----------------------------------------------------------------------------------------

    // Message thread: takes ownership of `group`, lists its types and numbers them (setEnvironmentIndex).
    virtual void registerTypeGroup(IVekPlugInTypeGroup* group) = 0;
    // Message thread: the type with these codes from the registered groups; nullptr when none has them.
    virtual IVekPlugInType* findType(std::uint32_t manufacturerCode, std::uint32_t typeCode) = 0;
    // Message thread: number of listed types.
    virtual int getNumTypes() const = 0;
    // Message thread: a listed type (not owned); nullptr for an index out of range.
    virtual IVekPlugInType* getType(int index) const = 0;

    // --- Handlers -------------------------------------------------------------------------------------

    // Message thread: registers a handler (not owned) after those already registered for its plug-in.
    virtual void addListener(VekParameterHandler* handler) = 0;
    // Message thread: removes the first registration of `handler`; nothing when it is not registered.
    virtual void removeListener(VekParameterHandler* handler) = 0;

    // --- Notices (relayed to the handlers of `plugIn`) ------------------------------------------------

    // Message thread (plug-in destructor): each handler's plugInGoingAway; a handler may remove itself.
    virtual void plugInGoingAway(IVekPlugIn* plugIn) = 0;
    // Message thread: reserved query (false).
    virtual bool getEnvironmentQuery() const = 0;
    // Message thread: stores the rate in the transport record, then each handler's sampleRateChanged.
    virtual void sampleRateChanged(IVekPlugIn* plugIn, const double& rate) = 0;
    // Message thread: each handler's parameterTouched / parameterReleased (a gesture's begin and end).
    virtual void parameterTouched(IVekPlugIn* plugIn, int index) = 0;
    virtual void parameterReleased(IVekPlugIn* plugIn, int index) = 0;
    // Message thread, or the audio thread in VST3 offline processing: each handler's parameterChanged.
    // flag 1: the change came as a whole state (preset, snapshot); 0: a plain change. No log line.
    virtual void parameterChanged(IVekPlugIn* plugIn, int index, double value, std::uint8_t flag) = 0;
    // As parameterChanged, for `count` pairs (indices[i], values[i]); count 0 reaches the handlers too.
    virtual void parametersChanged(IVekPlugIn* plugIn, int count, const std::int32_t* indices,
                                   const double* values, std::uint8_t flag) = 0;

    // Message thread: loads a DSP object file for an outboard architecture; nullptr when nothing is loaded
    // (always in this system).
    virtual void* loadDspObject(VekRuntimeArchitecture architecture, const char* path) = 0;

    // Message thread: each handler's blockSizeChanged.
    virtual void blockSizeChanged(IVekPlugIn* plugIn, int size) = 0;

    // Message thread: reserved query (0).
    virtual int getEnvironmentValue() const = 0;
    // Message thread: a handle for a type's metadata text (nullptr here); given back through
    // releaseMetadataHandle.
    virtual void* getMetadataHandle(const char* metadataText) = 0;
    virtual void releaseMetadataHandle(void* handle) = 0;

    // --- Generic editor ---------------------------------------------------------------------------------

    // Message thread: a new editor built from the plug-in's parameter list, owned by the caller (deleted
    // through deleteEditor or its virtual destructor); nullptr when it cannot be made. Must not throw.
    virtual IZvPlugInUI* createGenericEditor(IVekPlugIn* plugIn) = 0;
    // Message thread: deletes an editor through its virtual destructor; nothing for nullptr.
    virtual void deleteEditor(IZvPlugInUI* editor) = 0;
};
