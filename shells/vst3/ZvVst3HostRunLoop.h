#pragma once

// Serves the toolkit's file descriptors (its message queue and timers among them) from a host's run loop
// (Steinberg::Linux::IRunLoop) on the host's UI thread, which becomes the toolkit's message thread. While one
// is attached the module's own message thread rests. Offered by hosts through the editor's frame or the host
// context. Each descriptor has a handler of its own, registered once and unregistered once, so hosts that
// keep one entry per registration and remove one per call are left with nothing of the module. Host's UI
// thread.

#include "platform/vst3/ZvVst3Platform.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

class ZvVst3HostRunLoop final : public Steinberg::FObject, private juce::LinuxEventLoopInternal::Listener
{
public:
    // Registers with `loop` (kept with a reference); null for a null loop. Release the result after detach.
    static ZvVst3HostRunLoop* attach(Steinberg::Linux::IRunLoop* loop);
    // Unregisters every handler from the host's loop; the module's own thread takes over again. Safe to call
    // twice.
    void detach();

    ZV_VST3_OBJECT_METHODS(ZvVst3HostRunLoop, FObject)

private:
    class DescriptorHandler;

    explicit ZvVst3HostRunLoop(Steinberg::Linux::IRunLoop* loop);
    ~ZvVst3HostRunLoop() override;
    void fdCallbacksChanged() override;
    // Registers a handler for each toolkit descriptor that has none, unregisters those whose descriptor went.
    void registerChanges();
    void serve(DescriptorHandler& handler, int fd);

    Steinberg::Linux::IRunLoop* loop;
    bool attached = false;
    std::vector<DescriptorHandler*> handlers;
    // The handler whose callback runs now: the host is iterating its entries, so it stays registered
    // until the next change outside it.
    DescriptorHandler* serving = nullptr;
};
