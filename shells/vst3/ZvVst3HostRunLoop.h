#pragma once

// Serves the toolkit's file descriptors (its message queue and timers among them) from a host's run loop
// (Steinberg::Linux::IRunLoop) on the host's UI thread, which becomes the toolkit's message thread. While one
// is attached the module's own message thread rests. Offered by hosts through the editor's frame or the host
// context. Host's UI thread.

#include "platform/vst3/ZvVst3Platform.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

class ZvVst3HostRunLoop final : public Steinberg::FObject,
                                public Steinberg::Linux::IEventHandler,
                                private juce::LinuxEventLoopInternal::Listener
{
public:
    // Registers with `loop` (kept with a reference); null for a null loop. Release the result after detach.
    static ZvVst3HostRunLoop* attach(Steinberg::Linux::IRunLoop* loop);
    // Unregisters from the host's loop; the module's own thread takes over again. Safe to call twice.
    void detach();

    ZV_VST3_OBJECT_METHODS(ZvVst3HostRunLoop, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    // The host's loop: a toolkit descriptor is readable.
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;

private:
    explicit ZvVst3HostRunLoop(Steinberg::Linux::IRunLoop* loop);
    ~ZvVst3HostRunLoop() override;
    void fdCallbacksChanged() override;
    void registerAll();

    Steinberg::Linux::IRunLoop* loop;
    bool attached = false;
};
