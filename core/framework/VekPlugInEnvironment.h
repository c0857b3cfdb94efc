#pragma once

// The one implementation of IVekPlugInEnvironment (contract there), with two things the interface leaves
// open:
//
// Handler registry. Handlers are kept in registration order per plug-in and guarded by a short lock that is
// never held while a handler runs. A notice reaches the handlers registered when it began, minus any
// removed meanwhile: every handler may add or remove handlers (itself or others) during any notice, and a
// handler added during a notice first hears the next one. removeListener returns only once no other thread
// is still inside that handler, so its owner may delete it right away. A notice allocates nothing; on the
// audio thread (VST3 offline processing) it takes the registry lock for a few instructions per handler.
// A handler called on the audio thread must not add or remove handlers.
//
// Generic editor. The core carries no GUI code: createGenericEditor asks a process-wide factory that the
// editor library installs; until one is installed there is no generic editor (nullptr).

#include "core/framework/IVekPlugInEnvironment.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VekPlugInEnvironment : public IVekPlugInEnvironment
{
public:
    // Makes the generic editor of `plugIn` for `environment`; nullptr when it cannot. Must not throw.
    using GenericEditorFactory = IZvPlugInUI* (*)(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);

    // Any thread: installs (or, with nullptr, removes) the process-wide generic editor factory.
    static void setGenericEditorFactory(GenericEditorFactory factory);
    static GenericEditorFactory getGenericEditorFactory();

    VekPlugInEnvironment();
    ~VekPlugInEnvironment() override;

    VekPlugInEnvironment(const VekPlugInEnvironment&) = delete;
    VekPlugInEnvironment& operator=(const VekPlugInEnvironment&) = delete;

    VekHostCallbacks& getHostCallbacks() override { return hostCallbacks; }
    void setHostCallbacks(const VekHostCallbacks& callbacks) override;
    void updateTransport(VekTransportRecord& record) override;
    void setPosition(std::int64_t position) override { transport.position = position; }
    void setMark(std::int64_t mark) override { transport.mark = mark; }
    void setRangeStart(std::int64_t start) override { transport.rangeStart = start; }
    void setRangeEnd(std::int64_t end) override { transport.rangeEnd = end; }
    void setRange(std::int64_t start, std::int64_t end) override;
    void setTempo(double tempo) override { transport.tempo = tempo; }
    void setTimeSignature(std::int32_t numerator, std::int32_t denominator) override;
    void setTransportFlag0(bool on) override { setTransportFlag(0, on); }
    void setTransportFlag1(bool on) override { setTransportFlag(1, on); }
    void setTransportFlag2(bool on) override { setTransportFlag(2, on); }
    void setTransportFlag3(bool on) override { setTransportFlag(3, on); }
    void setTransportFlag4(bool on) override { setTransportFlag(4, on); }

    // A group registered twice is kept once; nullptr is ignored.
    void registerTypeGroup(IVekPlugInTypeGroup* group) override;
    IVekPlugInType* findType(std::uint32_t manufacturerCode, std::uint32_t typeCode) override;
    int getNumTypes() const override { return typeCount; }
    IVekPlugInType* getType(int index) const override;

    // nullptr is ignored. A handler is filed under the plug-in it names at registration.
    void addListener(VekParameterHandler* handler) override;
    // Removes the first registration of exactly this handler (never another handler of the same plug-in).
    void removeListener(VekParameterHandler* handler) override;

    void plugInGoingAway(IVekPlugIn* plugIn) override;
    bool getEnvironmentQuery() const override { return false; }
    void sampleRateChanged(IVekPlugIn* plugIn, const double& rate) override;
    void parameterTouched(IVekPlugIn* plugIn, int index) override;
    void parameterReleased(IVekPlugIn* plugIn, int index) override;
    void parameterChanged(IVekPlugIn* plugIn, int index, double value, std::uint8_t flag) override;
    void parametersChanged(IVekPlugIn* plugIn, int count, const std::int32_t* indices, const double* values,
                           std::uint8_t flag) override;
    void* loadDspObject(VekRuntimeArchitecture, const char*) override { return nullptr; }
    void blockSizeChanged(IVekPlugIn* plugIn, int size) override;
    int getEnvironmentValue() const override { return 0; }
    void* getMetadataHandle(const char*) override { return nullptr; }
    void releaseMetadataHandle(void*) override {}

    IZvPlugInUI* createGenericEditor(IVekPlugIn* plugIn) override;
    void deleteEditor(IZvPlugInUI* editor) override;

    // Message thread: the stored transport record (the sample rate of the last sampleRateChanged).
    const VekTransportRecord& getTransport() const { return transport; }
    // Any thread: number of registrations for `plugIn`.
    int getNumListeners(IVekPlugIn* plugIn) const;

private:
    struct Registration
    {
        IVekPlugIn* plugIn;
        std::uint64_t serial; // registration order; later registrations have larger serials
        VekParameterHandler* handler;
    };
    // One running notice, on the stack of the thread that relays it.
    struct RelayFrame
    {
        std::thread::id thread;
        VekParameterHandler* current = nullptr;
        RelayFrame* next = nullptr;
    };
    class RelayScope;

    template <typename Call>
    void relay(IVekPlugIn* plugIn, Call&& call);
    bool runsElsewhere(const VekParameterHandler* handler, std::thread::id self) const;
    void setTransportFlag(int bit, bool on);

    std::vector<std::unique_ptr<IVekPlugInTypeGroup>> typeGroups;
    std::vector<IVekPlugInType*> types;
    std::vector<Registration> handlers; // ordered by plug-in address, then serial
    VekTransportRecord transport;
    VekHostCallbacks hostCallbacks;
    std::int32_t typeCount = 0;

    mutable std::mutex registryMutex;
    std::condition_variable relayFinished;
    std::uint64_t nextSerial = 1; // guarded by registryMutex
    RelayFrame* relays = nullptr; // guarded by registryMutex
    int removalsWaiting = 0;      // guarded by registryMutex
};
