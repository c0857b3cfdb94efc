#include "shells/vst3/ZvVst3HostRunLoop.h"

#include "shells/common/ZvVst3MessageThread.h"

#include <algorithm>

using namespace Steinberg;
using Zv::Vst3::ZvVst3MessageThread;

// One descriptor's entry in the host's loop; forwards to its owner while that is attached.
class ZvVst3HostRunLoop::DescriptorHandler final : public FObject, public Linux::IEventHandler
{
public:
    DescriptorHandler(ZvVst3HostRunLoop* owner, int fd) : owner(owner), fd(fd) {}

    ZV_VST3_OBJECT_METHODS(DescriptorHandler, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr || iid == nullptr)
            return kInvalidArgument;
        ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::IEventHandler, Linux::IEventHandler)
        return FObject::queryInterface(iid, obj);
    }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
    {
        if (owner != nullptr)
            owner->serve(*this, fd);
    }

    ZvVst3HostRunLoop* owner;
    const int fd;
    // Unregistered from the host's loop (or never registered).
    bool gone = false;
};

ZvVst3HostRunLoop* ZvVst3HostRunLoop::attach(Linux::IRunLoop* loop)
{
    if (loop == nullptr)
        return nullptr;
    auto* self = new ZvVst3HostRunLoop(loop);
    ZvVst3MessageThread::hostLoopAttached();
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*self);
    self->attached = true;
    self->registerChanges();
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
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    for (DescriptorHandler* handler : handlers)
    {
        handler->owner = nullptr;
        if (!handler->gone)
            loop->unregisterEventHandler(handler);
        handler->release();
    }
    handlers.clear();
    ZvVst3MessageThread::hostLoopDetached();
}

void ZvVst3HostRunLoop::serve(DescriptorHandler& handler, int fd)
{
    if (!attached)
        return;
    ZvVst3MessageThread::ScopedUiLock lock;
    auto* manager = juce::MessageManager::getInstance();
    if (!manager->isThisTheMessageThread())
        manager->setCurrentThreadAsMessageThread();
    DescriptorHandler* const outer = serving;
    serving = &handler;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    // A callback's round trip may have queued X events that will wake no descriptor of the host's loop.
    ZvVst3MessageThread::dispatchQueuedEvents();
    serving = outer;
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
    std::erase_if(handlers, [&](DescriptorHandler* handler) {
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
        if (std::any_of(handlers.begin(), handlers.end(), [fd](const DescriptorHandler* h) { return h->fd == fd; }))
            continue;
        auto* handler = new DescriptorHandler(this, fd);
        handler->gone = loop->registerEventHandler(handler, fd) != kResultTrue;
        handlers.push_back(handler);
    }
}
