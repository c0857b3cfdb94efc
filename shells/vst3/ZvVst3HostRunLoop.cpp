#include "shells/vst3/ZvVst3HostRunLoop.h"

#include "shells/common/ZvVst3MessageThread.h"

using namespace Steinberg;
using Zv::Vst3::ZvVst3MessageThread;

ZvVst3HostRunLoop* ZvVst3HostRunLoop::attach(Linux::IRunLoop* loop)
{
    if (loop == nullptr)
        return nullptr;
    auto* self = new ZvVst3HostRunLoop(loop);
    ZvVst3MessageThread::hostLoopAttached();
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*self);
    self->attached = true;
    self->registerAll();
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
    loop->unregisterEventHandler(this);
    ZvVst3MessageThread::hostLoopDetached();
}

tresult PLUGIN_API ZvVst3HostRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, Linux::IEventHandler, Linux::IEventHandler)
    return FObject::queryInterface(iid, obj);
}

void PLUGIN_API ZvVst3HostRunLoop::onFDIsSet(Linux::FileDescriptor fd)
{
    if (!attached)
        return;
    ZvVst3MessageThread::ScopedUiLock lock;
    auto* manager = juce::MessageManager::getInstance();
    if (!manager->isThisTheMessageThread())
        manager->setCurrentThreadAsMessageThread();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
}

void ZvVst3HostRunLoop::fdCallbacksChanged()
{
    if (!attached)
        return;
    loop->unregisterEventHandler(this);
    registerAll();
}

void ZvVst3HostRunLoop::registerAll()
{
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        loop->registerEventHandler(this, fd);
}
