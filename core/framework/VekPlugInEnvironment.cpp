/*
 * Keeps the registered plug-in types, the host's transport data and the parameter handlers, and
 * passes each notice to the handlers of one plug-in. Handlers are sorted by plug-in and then by
 * serial number; registryMutex guards that list and the chain of running notices. relay() drops
 * the lock while a handler runs, so a handler may register, unregister or send further notices,
 * and removeListener waits until no other thread is inside the handler being removed. Types,
 * transport and host callbacks are used without that lock, so callers have to coordinate access to
 * them.
 */
#include "core/framework/VekPlugInEnvironment.h"

#include "core/framework/IVekPlugInType.h"
#include "core/framework/IVekPlugInTypeGroup.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/VekParameterHandler.h"
#include "core/log/ZvDebugLog.h"

#include <algorithm>
#include <functional>

namespace
{
// Shared by the environments of the process. constinit sets it up before dynamic initialisation,
// so a static object elsewhere can install a factory without depending on initialisation order.
constinit std::atomic<VekPlugInEnvironment::GenericEditorFactory> genericEditorFactory { nullptr };
}

// Links a relay frame into the running notices for the life of one notice.
class VekPlugInEnvironment::RelayScope
{
public:
    RelayScope(VekPlugInEnvironment& environmentIn, std::unique_lock<std::mutex>& lockIn)
        : environment(environmentIn), lock(lockIn)
    {
        frame.thread = std::this_thread::get_id();
        // The caller must hold the lock, since the chain is shared. A notice sent from within a
        // handler is put in front of the one that led to it.
        frame.next = environment.relays;
        environment.relays = &frame;
    }

    ~RelayScope()
    {
        // A handler that throws leaves relay() with the lock released, so it is taken again before
        // the chain is touched.
        if (!lock.owns_lock())
            lock.lock();
        frame.current = nullptr;
        // Notices on different threads can end in any order, so the frame need not be the head.
        // Removing B from C, B, A makes C point to A; walking by link address treats the head the
        // same way.
        for (RelayFrame** link = &environment.relays; *link != nullptr; link = &(*link)->next)
        {
            if (*link == &frame)
            {
                *link = frame.next;
                break;
            }
        }
        if (environment.removalsWaiting > 0)
            environment.relayFinished.notify_all();
    }

    RelayScope(const RelayScope&) = delete;
    RelayScope& operator=(const RelayScope&) = delete;

    RelayFrame frame;

private:
    VekPlugInEnvironment& environment;
    std::unique_lock<std::mutex>& lock;
};

void VekPlugInEnvironment::setGenericEditorFactory(GenericEditorFactory factory)
{
    genericEditorFactory.store(factory);
}

VekPlugInEnvironment::GenericEditorFactory VekPlugInEnvironment::getGenericEditorFactory()
{
    return genericEditorFactory.load();
}

VekPlugInEnvironment::VekPlugInEnvironment()
{
    types.reserve(128);
}

VekPlugInEnvironment::~VekPlugInEnvironment()
{
    // These are bare pointers obtained from the groups, so they are dropped before the groups
    // themselves are destroyed.
    types.clear();
    typeGroups.clear();
    std::lock_guard<std::mutex> lock(registryMutex);
    handlers.clear();
}

void VekPlugInEnvironment::setHostCallbacks(const VekHostCallbacks& callbacks)
{
    hostCallbacks = callbacks;
}

void VekPlugInEnvironment::updateTransport(VekTransportRecord& record)
{
    const VekHostCallbacks& c = hostCallbacks;
    if (c.enabled != 0)
    {
        // On entry the flags say what the caller wants; on return the same field holds the
        // transport state, so the requests are saved first.
        const std::uint32_t requests = record.flags;
        if (c.sampleRate)
            transport.sampleRate = c.sampleRate();
        if (c.position)
            transport.position = c.position();
        if ((requests & kVekRequestTransportFlags) != 0)
            for (int bit = 0; bit < 5; ++bit)
                if (c.transportFlag[bit])
                    setTransportFlag(bit, c.transportFlag[bit]());
        if ((requests & kVekRequestMark) != 0 && c.mark)
            transport.mark = c.mark();
        if ((requests & kVekRequestRange) != 0 && c.range)
            c.range(transport.rangeStart, transport.rangeEnd);
        if ((requests & kVekRequestTempo) != 0 && c.tempo)
            transport.tempo = c.tempo();
        if ((requests & kVekRequestTimeSignature) != 0 && c.timeSignature)
            c.timeSignature(transport.timeSignatureNumerator, transport.timeSignatureDenominator);
    }
    // The whole record is replaced. A field that was not requested, or has no callback, carries
    // the last value stored in transport, for instance by setRange.
    record = transport;
}

void VekPlugInEnvironment::setRange(std::int64_t start, std::int64_t end)
{
    transport.rangeStart = start;
    transport.rangeEnd = end;
}

void VekPlugInEnvironment::setTimeSignature(std::int32_t numerator, std::int32_t denominator)
{
    transport.timeSignatureNumerator = numerator;
    transport.timeSignatureDenominator = denominator;
}

void VekPlugInEnvironment::setTransportFlag(int bit, bool on)
{
    // Bit 2 gives mask 4: switching it off turns flags 5 into 1, switching it on turns 1 back into
    // 5.
    const std::uint32_t mask = 1u << bit;
    transport.flags = on ? (transport.flags | mask) : (transport.flags & ~mask);
}

// --- Types --------------------------------------------------------------------------------------------

void VekPlugInEnvironment::registerTypeGroup(IVekPlugInTypeGroup* group)
{
    if (group == nullptr)
        return;
    // The list owns its groups, so a second entry for the same pointer would delete the group
    // twice.
    for (const auto& known : typeGroups)
        if (known.get() == group)
            return;
    typeGroups.emplace_back(group);
    const int count = group->getNumTypes();
    for (int i = 0; i < count; ++i)
    {
        IVekPlugInType* type = group->getType(i);
        if (type == nullptr)
            continue;
        types.push_back(type);
        // A null type is skipped without raising typeCount, so the index matches the position in
        // types. With 3 types known, a group of type, null, type gives out 3 and 4.
        type->setEnvironmentIndex(typeCount);
        ++typeCount;
    }
}

IVekPlugInType* VekPlugInEnvironment::findType(std::uint32_t manufacturerCode, std::uint32_t typeCode)
{
    for (const auto& group : typeGroups)
    {
        if (group->getManufacturerCode() != manufacturerCode)
            continue;
        const int index = group->findType(typeCode);
        // A miss does not end the search, as another group may have the same manufacturer code.
        if (index != -1)
            return group->getType(index);
    }
    return nullptr;
}

IVekPlugInType* VekPlugInEnvironment::getType(int index) const
{
    return index >= 0 && index < typeCount ? types[std::size_t(index)] : nullptr;
}

// --- Handlers -----------------------------------------------------------------------------------------

namespace
{
template <typename Registration>
bool registeredBefore(const Registration& entry, IVekPlugIn* plugIn, std::uint64_t serial)
{
    // std::less orders unrelated pointers reliably, which the plain < operator does not promise.
    // The order itself just keeps the handlers of one plug-in side by side.
    const std::less<IVekPlugIn*> before;
    if (entry.plugIn != plugIn)
        return before(entry.plugIn, plugIn);
    return entry.serial < serial;
}
}

void VekPlugInEnvironment::addListener(VekParameterHandler* handler)
{
    if (handler == nullptr)
        return;
    // Asked before locking, so the handler's code does not run under the mutex. The entry keeps
    // this plug-in even if the handler later names another.
    IVekPlugIn* plugIn = handler->getPlugIn();
    std::lock_guard<std::mutex> lock(registryMutex);
    const std::uint64_t serial = nextSerial++;
    // The new serial is the highest so far, so the entry lands behind the plug-in's earlier ones:
    // with A sorted before B, (A,5) goes between (A,4) and (B,2).
    const auto position = std::lower_bound(handlers.begin(), handlers.end(), serial,
                                           [plugIn](const Registration& entry, std::uint64_t s) {
                                               return registeredBefore(entry, plugIn, s);
                                           });
    handlers.insert(position, Registration { plugIn, serial, handler });
}

void VekPlugInEnvironment::removeListener(VekParameterHandler* handler)
{
    if (handler == nullptr)
        return;
    std::unique_lock<std::mutex> lock(registryMutex);
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [handler](const Registration& entry) { return entry.handler == handler; });
    if (found == handlers.end())
        return;
    // Erasing before the wait keeps relay() from picking the handler again.
    handlers.erase(found);
    // A notice on another thread may be inside the handler right now; its owner deletes it after this.
    const std::thread::id self = std::this_thread::get_id();
    ++removalsWaiting;
    // Waiting releases the mutex, which the other thread needs to finish its call. Frames of the
    // calling thread are ignored, so a handler can remove itself during its own notice without
    // blocking. Do not hold a lock here that the handler may need.
    relayFinished.wait(lock, [&] { return !runsElsewhere(handler, self); });
    --removalsWaiting;
}

int VekPlugInEnvironment::getNumListeners(IVekPlugIn* plugIn) const
{
    std::lock_guard<std::mutex> lock(registryMutex);
    return int(std::count_if(handlers.begin(), handlers.end(),
                             [plugIn](const Registration& entry) { return entry.plugIn == plugIn; }));
}

bool VekPlugInEnvironment::runsElsewhere(const VekParameterHandler* handler, std::thread::id self) const
{
    for (const RelayFrame* frame = relays; frame != nullptr; frame = frame->next)
        if (frame->current == handler && frame->thread != self)
            return true;
    return false;
}

// Calls `call` for each handler of `plugIn` registered when the notice began and still registered when its
// turn comes. The lock is released around each call; the position is kept as a serial number, so changes
// to the registry during a call cannot invalidate it.
template <typename Call>
void VekPlugInEnvironment::relay(IVekPlugIn* plugIn, Call&& call)
{
    std::unique_lock<std::mutex> lock(registryMutex);
    const std::uint64_t lastSerial = nextSerial - 1;
    // Declared after the lock and so destroyed before it, while the lock can still be retaken.
    RelayScope scope(*this, lock);
    std::uint64_t after = 0;
    for (;;)
    {
        // If serials 3, 5 and 8 belong to the plug-in and 5 is removed while 3 runs, the search
        // for 4 lands on 8.
        const auto next = std::lower_bound(handlers.begin(), handlers.end(), after + 1,
                                           [plugIn](const Registration& entry, std::uint64_t s) {
                                               return registeredBefore(entry, plugIn, s);
                                           });
        if (next == handlers.end() || next->plugIn != plugIn || next->serial > lastSerial)
            break;
        after = next->serial;
        VekParameterHandler* handler = next->handler;
        // Set before unlocking; otherwise a removal in the gap would see no running call and let
        // the handler be deleted just before it is called.
        scope.frame.current = handler;
        lock.unlock();
        call(*handler);
        lock.lock();
        scope.frame.current = nullptr;
        if (removalsWaiting > 0)
            relayFinished.notify_all();
    }
}

// --- Notices ------------------------------------------------------------------------------------------

void VekPlugInEnvironment::plugInGoingAway(IVekPlugIn* plugIn)
{
    logMessage(4, "Env[%p]: Plug-in %p going away...\n", static_cast<void*>(this), static_cast<void*>(plugIn));
    relay(plugIn, [](VekParameterHandler& h) { h.plugInGoingAway(); });
}

void VekPlugInEnvironment::sampleRateChanged(IVekPlugIn* plugIn, const double& rate)
{
    const double value = rate; // the caller's variable may be the one a handler changes
    // Stored before the relay, so a handler that reads the transport sees the new rate.
    transport.sampleRate = value;
    logMessage(4, "Env[%p]: %p s/r set to %g\n", static_cast<void*>(this), static_cast<void*>(plugIn), value);
    relay(plugIn, [&value](VekParameterHandler& h) { h.sampleRateChanged(value); });
}

void VekPlugInEnvironment::parameterTouched(IVekPlugIn* plugIn, int index)
{
    logMessage(4, "Env[%p]: %p param %d TOUCHED\n", static_cast<void*>(this), static_cast<void*>(plugIn), index);
    relay(plugIn, [index](VekParameterHandler& h) { h.parameterTouched(index); });
}

void VekPlugInEnvironment::parameterReleased(IVekPlugIn* plugIn, int index)
{
    logMessage(4, "Env[%p]: %p param %d RELEASED\n", static_cast<void*>(this), static_cast<void*>(plugIn), index);
    relay(plugIn, [index](VekParameterHandler& h) { h.parameterReleased(index); });
}

void VekPlugInEnvironment::parameterChanged(IVekPlugIn* plugIn, int index, double value, std::uint8_t flag)
{
    relay(plugIn, [=](VekParameterHandler& h) { h.parameterChanged(index, value, flag); });
}

void VekPlugInEnvironment::parametersChanged(IVekPlugIn* plugIn, int count, const std::int32_t* indices,
                                             const double* values, std::uint8_t flag)
{
    // The arrays are not copied, so they must stay intact until the last handler returns, and a
    // handler that needs them later has to copy them.
    relay(plugIn, [=](VekParameterHandler& h) { h.parametersChanged(count, indices, values, flag); });
}

void VekPlugInEnvironment::blockSizeChanged(IVekPlugIn* plugIn, int size)
{
    logMessage(4, "Env[%p]: %p blocksize set to %d\n", static_cast<void*>(this), static_cast<void*>(plugIn), size);
    relay(plugIn, [size](VekParameterHandler& h) { h.blockSizeChanged(size); });
}

// --- Generic editor -----------------------------------------------------------------------------------

IZvPlugInUI* VekPlugInEnvironment::createGenericEditor(IVekPlugIn* plugIn)
{
    // Loaded once, so the null test and the call use the same factory even if another thread
    // replaces it in between.
    const GenericEditorFactory factory = genericEditorFactory.load();
    if (factory == nullptr)
        return nullptr;
    try
    {
        return factory(plugIn, this);
    }
    catch (...)
    {
        logMessage(1, "Env[%p]: Error: the generic editor for %p could not be made\n", static_cast<void*>(this),
                   static_cast<void*>(plugIn));
        return nullptr;
    }
}

void VekPlugInEnvironment::deleteEditor(IZvPlugInUI* editor)
{
    // Deleting null does nothing; any other editor passed here must have been created with new.
    delete editor;
}
