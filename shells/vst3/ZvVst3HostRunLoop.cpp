#include "shells/vst3/ZvVst3HostRunLoop.h"

#include "shells/common/ZvModuleMessageThread.h"

#include <algorithm>

#include <poll.h>

using namespace Steinberg;
using Zv::ZvModuleMessageThread;

// One entry in the host's loop, a descriptor's handler or the timer (fd -1); forwards to its owner while that is
// attached. Both stay while a callback runs, whatever it detaches.
class ZvVst3HostRunLoop::Entry final : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    Entry(ZvVst3HostRunLoop* owner, int fd) : owner(owner), fd(fd) {}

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

    ZvVst3HostRunLoop* owner;
    const int fd;
    // Unregistered from the host's loop (or never registered).
    bool gone = false;

private:
    void forward()
    {
        const IPtr<Entry> self(this);
        if (const IPtr<ZvVst3HostRunLoop> keep = owner)
            keep->dispatch(*this);
    }
};

ZvVst3HostRunLoop* ZvVst3HostRunLoop::attach(Linux::IRunLoop* loop, Linux::TimerInterval tickMs,
                                             bool descriptorsWithoutTimer)
{
    if (loop == nullptr)
        return nullptr;
    auto* self = new ZvVst3HostRunLoop(loop);
    self->ticker = new Entry(self, -1);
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
    return self;
}

ZvVst3HostRunLoop::ZvVst3HostRunLoop(Linux::IRunLoop* loop) : loop(loop) { loop->addRef(); }

ZvVst3HostRunLoop::~ZvVst3HostRunLoop()
{
    detach();
    loop->release();
}

void ZvVst3HostRunLoop::detach()
{
    if (!attached)
        return;
    attached = false;
    if (ticker != nullptr)
    {
        ticker->owner = nullptr;
        loop->unregisterTimer(ticker);
        ticker->release();
        ticker = nullptr;
    }
    else
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    for (Entry* handler : handlers)
    {
        handler->owner = nullptr;
        if (!handler->gone)
            loop->unregisterEventHandler(handler);
        handler->release();
    }
    handlers.clear();
    ZvModuleMessageThread::hostLoopDetached();
}

void ZvVst3HostRunLoop::dispatch(Entry& entry)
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
}

void ZvVst3HostRunLoop::fdCallbacksChanged()
{
    if (attached)
        registerChanges();
}

void ZvVst3HostRunLoop::registerChanges()
{
    const std::vector<int> wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    const auto isWanted = [&](int fd) { return std::find(wanted.begin(), wanted.end(), fd) != wanted.end(); };
    std::erase_if(handlers, [&](Entry* handler) {
        if (isWanted(handler->fd) || handler == serving)
            return false;
        handler->owner = nullptr;
        if (!handler->gone)
            loop->unregisterEventHandler(handler);
        handler->release();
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
