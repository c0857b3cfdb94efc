#pragma once

// Serves the toolkit (its message queue, its timers and its X connection) from a host's run loop
// (Steinberg::Linux::IRunLoop) on the host's UI thread, which becomes the toolkit's message thread. While one
// is attached the module's own message thread rests (ZvModuleLifetime.h). Offered by hosts through the
// editor's frame or the host context. Host's UI thread.
//
// The module attaches once per loop, however many instances and editors use it: one host timer runs it, at
// the shortest period a user wants (an editor's while one shows); each tick dispatches what the toolkit's
// descriptors have ready, which serves every instance's and editor's toolkit timers and messages. None of
// the module's descriptors goes into the host's loop then: a host loop may collect the callbacks of every ready descriptor
// and run them one after another, and one of them may free the loop itself (the toolkit's own hosting frees
// its run loop with its last plug-in, from such a callback); the callback that follows for a descriptor of
// ours then runs on the freed loop, whether or not we unregistered it meanwhile. A host timer that goes with
// its loop is never called again. A loop that takes no timer gets one handler per descriptor instead,
// registered once and unregistered once, so hosts that keep one entry per registration and remove one per
// call are left with nothing of the module.

#include "platform/vst3/ZvVst3Platform.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

class ZvVst3HostRunLoop final : public Steinberg::FObject
{
public:
    // Tick periods: while an editor view shows (its display ticks and input wait at most this long) and while
    // none does (as long as the module's own thread waits at most between its looks).
    static constexpr Steinberg::Linux::TimerInterval kViewTickMs = 4;
    static constexpr Steinberg::Linux::TimerInterval kIdleTickMs = 20;

    // Joins the module's one attachment to `loop` (kept with a reference), which asks the host for one timer
    // at the shortest period its users want; a loop that takes none gets the descriptors when
    // `descriptorsWithoutTimer` (or already has them), else nothing is attached. Null when nothing is (or for
    // a null loop). Release the result after detach.
    static ZvVst3HostRunLoop* attach(Steinberg::Linux::IRunLoop* loop, Steinberg::Linux::TimerInterval tickMs,
                                     bool descriptorsWithoutTimer = true);
    // Leaves the attachment; the last user's leave unregisters the timer or every handler from the host's
    // loop, and the module's own thread takes over again once no run loop serves. Safe to call twice.
    void detach();
    Steinberg::Linux::IRunLoop* getLoop() const { return loop; }
    // The host's loop holds the toolkit's descriptors (it took no timer).
    bool servesDescriptors() const;

    ZV_VST3_OBJECT_METHODS(ZvVst3HostRunLoop, FObject)

private:
    class Entry;
    class Served;

    ZvVst3HostRunLoop(Steinberg::Linux::IRunLoop* loop, Served* served, Steinberg::Linux::TimerInterval tickMs);
    ~ZvVst3HostRunLoop() override;

    Steinberg::Linux::IRunLoop* loop;
    // The module's attachment to the loop, null once detached.
    Served* served;
    const Steinberg::Linux::TimerInterval tickMs;
};
