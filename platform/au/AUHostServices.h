#pragma once

// Our stand-in for the Audio Unit host services the shell calls: event and parameter notices (recorded, and
// a status a test can make them answer), the host clock (injectable), property and parameter calls on a unit,
// and run-loop timers that a test fires by hand.
//
// Threads: the recorder and the timers belong to the test's thread; the clock may be read from any thread.

#include "platform/au/AUTypes.h"

#include <atomic>
#include <functional>
#include <vector>

// Everything the fakes were asked to post, in order.
struct ZvAuHostRecorder
{
    std::vector<AudioUnitEvent> events;         // AUEventListenerNotify
    std::vector<AudioUnitParameter> parameters; // AUParameterListenerNotify
    struct ParameterSet
    {
        AudioUnitParameter parameter;
        AudioUnitParameterValue value;
    };
    std::vector<ParameterSet> sets; // AUParameterSet
    std::vector<AudioUnitProperty> propertyChanges; // AUBase::PropertyChanged
    OSStatus notifyStatus = noErr;                 // what the two notify calls answer
    OSStatus listenerCreateStatus = noErr;         // what AUEventListenerCreate answers
    OSStatus addEventTypeStatus = noErr;           // what AUEventListenerAddEventType answers
    struct Listener
    {
        void* userData;
        double interval;
        double granularity;
        std::vector<AudioUnitEvent> types; // registered, in order; removals take them out
        bool disposed = false;
    };
    std::vector<Listener> listeners; // AUEventListenerRef is 1 + the position here

    static ZvAuHostRecorder& instance();
    void clear();
};

OSStatus AUEventListenerNotify(void* listener, void* object, const AudioUnitEvent* event);
OSStatus AUParameterListenerNotify(void* listener, void* object, const AudioUnitParameter* parameter);
// Sets the parameter on its unit as a host would (AUBase::DispatchSetParameter), then records it.
OSStatus AUParameterSet(void* listener, void* object, const AudioUnitParameter* parameter,
                        AudioUnitParameterValue value, UInt32 bufferOffset);
using AUEventListenerRef = void*;
using AUEventListenerProc = void (*)(void* userData, void* object, const AudioUnitEvent* event, UInt64 hostTime,
                                     AudioUnitParameterValue value);
OSStatus AUEventListenerCreate(AUEventListenerProc callback, void* userData, void* runLoop, void* runLoopMode,
                               Float32 notificationInterval, Float32 valueChangeGranularity,
                               AUEventListenerRef* listener);
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUListenerDispose(AUEventListenerRef listener);

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* data, UInt32* size);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value);

// The host clock counts nanoseconds; a test sets it (any thread reads it).
UInt64 AudioGetCurrentHostTime();
UInt64 AudioConvertHostTimeToNanos(UInt64 hostTime);
void zvAuSetHostTime(UInt64 nanoseconds);

// Run-loop timers on the main loop: created and removed by the unit, fired by the test.
using ZvAuTimerCallout = void (*)(void* info);
void* zvAuAddMainLoopTimer(double intervalSeconds, ZvAuTimerCallout callout, void* info);
void zvAuRemoveMainLoopTimer(void* timer);
// Fires every timer once, in the order they were added.
void zvAuFireMainLoopTimers();
int zvAuMainLoopTimerCount();
