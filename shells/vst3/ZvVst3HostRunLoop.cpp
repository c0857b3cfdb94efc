#include "shells/vst3/ZvVst3HostRunLoop.h"

#include "shells/common/ZvModuleMessageThread.h"

#include <algorithm>
#include <vector>

#include <poll.h>

using namespace Steinberg;
using Zv::ZvModuleMessageThread;

// The module's attachment to one host loop: its timer (or its descriptor handlers) and the users that share it.
class ZvVst3HostRunLoop::Served final : public FObject, private juce::LinuxEventLoopInternal::Listener
{
public:
    ZV_VST3_OBJECT_METHODS(Served, FObject)

    // The attachment to `loop`, made when there is none (null when the loop takes nothing of it).
    static Served* join(Linux::IRunLoop* loop, Linux::TimerInterval tickMs, bool descriptorsWithoutTimer);
    void add(ZvVst3HostRunLoop& user);
    void remove(ZvVst3HostRunLoop& user);
    bool servesDescriptors() const { return attached && ticker == nullptr; }
    // A descriptor's callback, or on a tick whatever the toolkit's descriptors have ready.
    void dispatch(Entry& entry);

private:
    explicit Served(Linux::IRunLoop* loop) : loop(loop) { loop->addRef(); }
    ~Served() override { loop->release(); }
    // Every attachment of the module, one per host loop. Under the UI lock.
    static std::vector<Served*>& all();
    // The timer at the shortest period the users want: a shorter one at once, a longer one at the next tick
    // (a user that leaves registers nothing). The running one stays when the host takes no other.
    void retime(bool onTick);
    void detach();
    void fdCallbacksChanged() override;
    // Registers a handler for each toolkit descriptor that has none, unregisters those whose descriptor went.
    void registerChanges();

    Linux::IRunLoop* const loop;
    bool attached = false;
    std::vector<ZvVst3HostRunLoop*> users;
    // The registered timer and its period, or null when the descriptors are registered.
    Entry* ticker = nullptr;
    Linux::TimerInterval tickerMs = 0;
    std::vector<Entry*> handlers;
    // The handler whose callback runs now: the host is iterating its entries, so it stays registered
    // until the next change outside it.
    Entry* serving = nullptr;
};

// One entry in the host's loop, a descriptor's handler or the timer (fd -1); forwards to its owner while that is
// attached. Both stay while a callback runs, whatever it detaches.
class ZvVst3HostRunLoop::Entry final : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    Entry(Served* owner, int fd) : owner(owner), fd(fd) {}

    ZV_VST3_OBJECT_METHODS(Entry, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr || iid == nullptr)
            return kInvalidArgument;
        ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::IEventHandler, Linux::IEventHandler)
        ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::ITimerHandler, Linux::ITimerHandler)
        return FObject::queryInterface(iid, obj);
    }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { forward(); }
    void PLUGIN_API onTimer() override { forward(); }

    Served* owner;
    const int fd;
    // Unregistered from the host's loop (or never registered).
    bool gone = false;

    // Takes the entry out of `loop`: its owner is gone for it from now on.
    void drop(Linux::IRunLoop& loop, bool timer)
    {
        owner = nullptr;
        if (timer)
            loop.unregisterTimer(this);
        else if (!gone)
            loop.unregisterEventHandler(this);
        release();
    }

private:
    void forward()
    {
        const IPtr<Entry> self(this);
        if (const IPtr<Served> keep = owner)
            keep->dispatch(*this);
    }
};

std::vector<ZvVst3HostRunLoop::Served*>& ZvVst3HostRunLoop::Served::all()
{
    static std::vector<Served*> attachments;
    return attachments;
}

ZvVst3HostRunLoop::Served* ZvVst3HostRunLoop::Served::join(Linux::IRunLoop* loop, Linux::TimerInterval tickMs,
                                                           bool descriptorsWithoutTimer)
{
    for (Served* served : all())
        if (served->loop == loop)
            return served;
    auto* self = new Served(loop);
    self->ticker = new Entry(self, -1);
    self->tickerMs = tickMs;
    if (loop->registerTimer(self->ticker, tickMs) != kResultTrue)
    {
        self->ticker->owner = nullptr;
        self->ticker->release();
        self->ticker = nullptr;
        if (!descriptorsWithoutTimer)
        {
            self->release();
            return nullptr;
        }
    }
    ZvModuleMessageThread::hostLoopAttached();
    self->attached = true;
    if (self->ticker == nullptr)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*self);
        self->registerChanges();
    }
    all().push_back(self);
    return self;
}

void ZvVst3HostRunLoop::Served::add(ZvVst3HostRunLoop& user)
{
    users.push_back(&user);
    retime(false);
}

void ZvVst3HostRunLoop::Served::remove(ZvVst3HostRunLoop& user)
{
    std::erase(users, &user);
    if (!users.empty())
    {
        retime(false);
        return;
    }
    std::erase(all(), this);
    detach();
    release();
}

void ZvVst3HostRunLoop::Served::retime(bool onTick)
{
    if (ticker == nullptr || users.empty())
        return;
    Linux::TimerInterval wanted = users.front()->tickMs;
    for (const ZvVst3HostRunLoop* user : users)
        wanted = std::min(wanted, user->tickMs);
    if (wanted == tickerMs || (wanted > tickerMs && !onTick))
        return;
    auto* next = new Entry(this, -1);
    if (loop->registerTimer(next, wanted) != kResultTrue)
    {
        next->owner = nullptr;
        next->release();
        return;
    }
    ticker->drop(*loop, true);
    ticker = next;
    tickerMs = wanted;
}

void ZvVst3HostRunLoop::Served::detach()
{
    if (!attached)
        return;
    attached = false;
    if (ticker != nullptr)
    {
        ticker->drop(*loop, true);
        ticker = nullptr;
    }
    else
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    for (Entry* handler : handlers)
        handler->drop(*loop, false);
    handlers.clear();
    ZvModuleMessageThread::hostLoopDetached();
}

void ZvVst3HostRunLoop::Served::dispatch(Entry& entry)
{
    if (!attached)
        return;
    ZvModuleMessageThread::ScopedUiLock lock;
    auto* manager = juce::MessageManager::getInstance();
    if (!manager->isThisTheMessageThread())
        manager->setCurrentThreadAsMessageThread();
    if (entry.fd >= 0)
    {
        Entry* const outer = serving;
        serving = &entry;
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(entry.fd);
        serving = outer;
    }
    else
    {
        // A tick: each ready descriptor's callback, as the host's loop would run it (safe when a host loop runs
        // inside one of them).
        std::vector<pollfd> fds;
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 0) > 0)
            for (const pollfd& p : fds)
                if (attached && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(p.fd);
    }
    // A callback's round trip may have queued X events that will wake no descriptor.
    if (attached)
        ZvModuleMessageThread::dispatchQueuedEvents();
    if (attached && entry.fd < 0)
        retime(true);
}

void ZvVst3HostRunLoop::Served::fdCallbacksChanged()
{
    if (attached)
        registerChanges();
}

void ZvVst3HostRunLoop::Served::registerChanges()
{
    const std::vector<int> wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    const auto isWanted = [&](int fd) { return std::find(wanted.begin(), wanted.end(), fd) != wanted.end(); };
    std::erase_if(handlers, [&](Entry* handler) {
        if (isWanted(handler->fd) || handler == serving)
            return false;
        handler->drop(*loop, false);
        return true;
    });
    for (const int fd : wanted)
    {
        if (std::any_of(handlers.begin(), handlers.end(), [fd](const Entry* h) { return h->fd == fd; }))
            continue;
        auto* handler = new Entry(this, fd);
        handler->gone = loop->registerEventHandler(handler, fd) != kResultTrue;
        handlers.push_back(handler);
    }
}

ZvVst3HostRunLoop* ZvVst3HostRunLoop::attach(Linux::IRunLoop* loop, Linux::TimerInterval tickMs,
                                             bool descriptorsWithoutTimer)
{
    if (loop == nullptr)
        return nullptr;
    ZvModuleMessageThread::ScopedUiLock lock;
    Served* served = Served::join(loop, tickMs, descriptorsWithoutTimer);
    if (served == nullptr)
        return nullptr;
    auto* self = new ZvVst3HostRunLoop(loop, served, tickMs);
    served->add(*self);
    return self;
}

ZvVst3HostRunLoop::ZvVst3HostRunLoop(Linux::IRunLoop* loop, Served* served, Linux::TimerInterval tickMs)
    : loop(loop), served(served), tickMs(tickMs)
{
    loop->addRef();
}

ZvVst3HostRunLoop::~ZvVst3HostRunLoop()
{
    detach();
    loop->release();
}

void ZvVst3HostRunLoop::detach()
{
    if (served == nullptr)
        return;
    ZvModuleMessageThread::ScopedUiLock lock;
    Served* const leaving = served;
    served = nullptr;
    leaving->remove(*this);
}

bool ZvVst3HostRunLoop::servesDescriptors() const { return served != nullptr && served->servesDescriptors(); }
