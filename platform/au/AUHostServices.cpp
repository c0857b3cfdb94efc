#include "platform/au/AUHostServices.h"

#include "platform/au/AUBase.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace
{
std::atomic<UInt64> hostTime{0};

struct Timer
{
    double interval;
    ZvAuTimerCallout callout;
    void* info;
};
std::vector<std::unique_ptr<Timer>>& timers()
{
    static std::vector<std::unique_ptr<Timer>> list;
    return list;
}
}

ZvAuHostRecorder& ZvAuHostRecorder::instance()
{
    static ZvAuHostRecorder recorder;
    return recorder;
}

void ZvAuHostRecorder::clear()
{
    *this = ZvAuHostRecorder();
}

OSStatus AUEventListenerNotify(void*, void*, const AudioUnitEvent* event)
{
    auto& recorder = ZvAuHostRecorder::instance();
    if (event != nullptr)
        recorder.events.push_back(*event);
    return recorder.notifyStatus;
}

OSStatus AUParameterListenerNotify(void*, void*, const AudioUnitParameter* parameter)
{
    auto& recorder = ZvAuHostRecorder::instance();
    if (parameter != nullptr)
        recorder.parameters.push_back(*parameter);
    return recorder.notifyStatus;
}

OSStatus AUParameterSet(void*, void*, const AudioUnitParameter* parameter, AudioUnitParameterValue value,
                        UInt32 bufferOffset)
{
    if (parameter == nullptr || parameter->mAudioUnit == nullptr)
        return kAudioUnitErr_InvalidParameter;
    ZvAuHostRecorder::instance().sets.push_back({*parameter, value});
    return parameter->mAudioUnit->DispatchSetParameter(parameter->mParameterID, parameter->mScope,
                                                       parameter->mElement, value, bufferOffset);
}

namespace
{
ZvAuHostRecorder::Listener* listenerOf(AUEventListenerRef listener)
{
    auto& list = ZvAuHostRecorder::instance().listeners;
    const auto position = reinterpret_cast<std::uintptr_t>(listener);
    return position >= 1 && position <= list.size() ? &list[position - 1] : nullptr;
}

bool sameEvent(const AudioUnitEvent& a, const AudioUnitEvent& b)
{
    return a.mEventType == b.mEventType && a.mArgument.mParameter.mAudioUnit == b.mArgument.mParameter.mAudioUnit
        && a.mArgument.mParameter.mParameterID == b.mArgument.mParameter.mParameterID
        && a.mArgument.mParameter.mScope == b.mArgument.mParameter.mScope
        && a.mArgument.mParameter.mElement == b.mArgument.mParameter.mElement;
}
}

OSStatus AUEventListenerCreate(AUEventListenerProc, void* userData, void*, void*, Float32 interval,
                               Float32 granularity, AUEventListenerRef* listener)
{
    auto& recorder = ZvAuHostRecorder::instance();
    if (listener == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    *listener = nullptr;
    if (recorder.listenerCreateStatus != noErr)
        return recorder.listenerCreateStatus;
    recorder.listeners.push_back({userData, interval, granularity, {}, false});
    *listener = reinterpret_cast<AUEventListenerRef>(recorder.listeners.size());
    return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void*, const AudioUnitEvent* event)
{
    auto* record = listenerOf(listener);
    if (record == nullptr || event == nullptr || record->disposed)
        return kAudioUnitErr_InvalidPropertyValue;
    if (ZvAuHostRecorder::instance().addEventTypeStatus != noErr)
        return ZvAuHostRecorder::instance().addEventTypeStatus;
    record->types.push_back(*event);
    return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void*, const AudioUnitEvent* event)
{
    auto* record = listenerOf(listener);
    if (record == nullptr || event == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    auto& types = record->types;
    types.erase(std::remove_if(types.begin(), types.end(), [&](const AudioUnitEvent& e) { return sameEvent(e, *event); }),
                types.end());
    return noErr;
}

OSStatus AUListenerDispose(AUEventListenerRef listener)
{
    auto* record = listenerOf(listener);
    if (record == nullptr || record->disposed)
        return kAudioUnitErr_InvalidPropertyValue;
    record->disposed = true;
    return noErr;
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* data, UInt32* size)
{
    if (unit == nullptr || size == nullptr)
        return kAudioUnitErr_InvalidProperty;
    return unit->DispatchGetProperty(id, scope, element, data, *size);
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value)
{
    if (unit == nullptr || value == nullptr)
        return kAudioUnitErr_InvalidParameter;
    return unit->DispatchGetParameter(id, scope, element, *value);
}

UInt64 AudioGetCurrentHostTime()
{
    return hostTime.load(std::memory_order_relaxed);
}

UInt64 AudioConvertHostTimeToNanos(UInt64 time)
{
    return time;
}

void zvAuSetHostTime(UInt64 nanoseconds)
{
    hostTime.store(nanoseconds, std::memory_order_relaxed);
}

void* zvAuAddMainLoopTimer(double intervalSeconds, ZvAuTimerCallout callout, void* info)
{
    timers().push_back(std::make_unique<Timer>(Timer{intervalSeconds, callout, info}));
    return timers().back().get();
}

void zvAuRemoveMainLoopTimer(void* timer)
{
    auto& list = timers();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& t) { return t.get() == timer; }), list.end());
}

void zvAuFireMainLoopTimers()
{
    std::vector<Timer*> now;
    for (const auto& t : timers())
        now.push_back(t.get());
    for (Timer* t : now)
        if (std::any_of(timers().begin(), timers().end(), [&](const auto& live) { return live.get() == t; }))
            t->callout(t->info);
}

int zvAuMainLoopTimerCount()
{
    return int(timers().size());
}
