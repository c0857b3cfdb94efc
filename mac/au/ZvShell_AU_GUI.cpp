/*
 * Connects an editor to its Audio Unit purely through the AudioToolbox calls, holding the unit's
 * handle and no plug-in pointer. Construction sets up the toolkit and the tooltip window, then
 * registers the listener for the plug-in's parameters; destruction undoes this in reverse, and the
 * editor count decides who makes and who deletes the shared window. Edits travel out as parameter
 * sets between a begin and an end gesture, while value changes come back through the static
 * callback.
 */
#include "mac/au/ZvShell_AU_GUI.h"

#include "core/framework/IVekPlugIn.h"
#include "mac/au/IZvAuHostView.h"
#include "shells/gui/ZvShell_ViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
constexpr int kTooltipsOffDelayMs = 100000;
constexpr UInt32 kPropertyPlugIn = zvAuCode("Zvpn");
// About 33 ms, used both as the notification interval and as the value change granularity, so fast
// automation reaches the editor at a limited rate.
constexpr Float32 kListenerInterval = 1.0f / 30.0f;

int editorCount = 0;
juce::TooltipWindow* sharedTooltipWindow = nullptr;
}

ZvShell_AU_GUI::ZvShell_AU_GUI(IZvAuHostView* hostView, AudioUnit unit) : view(hostView), audioUnit(unit)
{
    // The toolkit must be initialised before the tooltip window below, which is itself a
    // component.
    if (editorCount == 0)
        juce::initialiseJuce_GUI();
    if (sharedTooltipWindow == nullptr)
        sharedTooltipWindow = new juce::TooltipWindow(nullptr, kTooltipsOffDelayMs);
    ++editorCount;
    createListener();
}

ZvShell_AU_GUI::~ZvShell_AU_GUI()
{
    // Not in the base: the view's teardown still ends its gestures toward the host.
    if (ZvShell_ViewComponent* owned = getViewComponent(); owned != nullptr && ownsViewComponent())
    {
        owned->endOpenGestures();
        setViewComponent(nullptr);
    }
    if (eventListener != nullptr)
    {
        if (IVekPlugIn* plugIn = getPlugIn())
            for (int i = 0; i < plugIn->getNumParameters(); ++i)
            {
                const AudioUnitEvent event = eventFor(kAudioUnitEvent_ParameterValueChange, plugIn->getParameterId(i));
                AUEventListenerRemoveEventType(eventListener, nullptr, &event);
            }
        AUListenerDispose(eventListener);
    }
    // The count still includes this editor, so 1 means the last one is closing.
    if (editorCount == 1)
    {
        delete sharedTooltipWindow;
        sharedTooltipWindow = nullptr;
    }
    --editorCount;
}

juce::TooltipWindow* ZvShell_AU_GUI::getSharedTooltipWindow() { return sharedTooltipWindow; }
int ZvShell_AU_GUI::getEditorCount() { return editorCount; }

AudioUnitEvent ZvShell_AU_GUI::eventFor(UInt32 type, std::uint32_t id) const
{
    AudioUnitEvent event {};
    event.mEventType = type;
    event.mArgument.mParameter = {audioUnit, id, kAudioUnitScope_Global, 0};
    return event;
}

void ZvShell_AU_GUI::listenerCallback(void* userData, void*, const AudioUnitEvent* event, UInt64,
                                      AudioUnitParameterValue value)
{
    // userData is the pointer handed over in createListener. Gesture events arrive here too, since
    // they are registered, but are dropped.
    if (event != nullptr && event->mEventType == kAudioUnitEvent_ParameterValueChange)
        static_cast<ZvShell_AU_GUI*>(userData)->parameterChangedByHost(event->mArgument.mParameter.mParameterID,
                                                                       double(value));
}

void ZvShell_AU_GUI::createListener()
{
    const OSStatus status = AUEventListenerCreate(listenerCallback, this, nullptr, nullptr, kListenerInterval,
                                                  kListenerInterval, &eventListener);
    // Failure is judged by the pointer, which stays null from its initialiser; the editor then
    // carries on without a listener.
    if (eventListener == nullptr)
    {
        std::printf("Failed to create AUEventListener err = %d\n", int(status));
        return;
    }
    // This runs inside the constructor, so the virtual call resolves to this class's getPlugIn.
    // Without a plug-in the listener exists but has no events registered.
    IVekPlugIn* plugIn = getPlugIn();
    if (plugIn == nullptr)
        return;
    // Three registrations per parameter, so 10 parameters make 30; one that fails is printed and
    // the rest still go on.
    for (int i = 0; i < plugIn->getNumParameters(); ++i)
        for (UInt32 type : {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
                            kAudioUnitEvent_EndParameterChangeGesture})
        {
            const AudioUnitEvent event = eventFor(type, plugIn->getParameterId(i));
            const OSStatus added = AUEventListenerAddEventType(eventListener, nullptr, &event);
            if (added != noErr)
                std::printf("AUParameterSet: AUEventListenerAddEventType: %d\n", int(added));
        }
}

IVekPlugIn* ZvShell_AU_GUI::getPlugIn()
{
    // The property's data is the pointer itself, hence the pointer-sized buffer. It is asked for
    // at each call because the unit replaces its plug-in when the channel count changes, which
    // would leave a stored pointer dangling.
    IVekPlugIn* plugIn = nullptr;
    UInt32 size = sizeof plugIn;
    if (AudioUnitGetProperty(audioUnit, kPropertyPlugIn, kAudioUnitScope_Global, 0, &plugIn, &size) != noErr)
        return nullptr;
    return plugIn;
}

bool ZvShell_AU_GUI::setViewContainerSize(int height, int width)
{
    if (view != nullptr)
        view->setFrameSize(float(width), float(height));
    return true;
}

void ZvShell_AU_GUI::setTooltipsEnabled(bool on)
{
    // Off is only a very long delay; the window stays alive for the other editors, and the setting
    // applies to them as well.
    if (sharedTooltipWindow != nullptr)
        sharedTooltipWindow->setMillisecondsBeforeTipAppears(on ? 0 : kTooltipsOffDelayMs);
}

double ZvShell_AU_GUI::getSampleRate()
{
    Float64 rate = 0.0;
    UInt32 size = sizeof rate;
    // The status is not checked: a failed query leaves the rate at 0, which callers must expect.
    AudioUnitGetProperty(audioUnit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, &rate, &size);
    return rate;
}

int ZvShell_AU_GUI::channelsOf(AudioUnitScope scope)
{
    AudioStreamBasicDescription format {};
    // Stays 0 if the query fails, so a channel count of 0 can mean no answer.
    format.mChannelsPerFrame = 0;
    UInt32 size = sizeof format;
    AudioUnitGetProperty(audioUnit, kAudioUnitProperty_StreamFormat, scope, 0, &format, &size);
    return int(format.mChannelsPerFrame);
}

int ZvShell_AU_GUI::getNumInputChannels() { return channelsOf(kAudioUnitScope_Input); }
int ZvShell_AU_GUI::getNumOutputChannels() { return channelsOf(kAudioUnitScope_Output); }

void ZvShell_AU_GUI::setParameterValue(std::uint32_t id, double value)
{
    const AudioUnitParameter parameter {audioUnit, id, kAudioUnitScope_Global, 0};
    if (IVekPlugIn* plugIn = getPlugIn())
    {
        // Taper 1 is the logarithmic one, which the host sees as 0 to 1. An id the plug-in does
        // not know gives a negative index, and its value is then sent unconverted.
        const int index = plugIn->getParameterIndex(id);
        if (index >= 0 && plugIn->getTaper(index) == 1)
            value = plugIn->valueToNormalized(index, value);
    }
    // Naming our own listener as the sender keeps this edit from coming back to it as a change
    // notice.
    const OSStatus status = AUParameterSet(eventListener, nullptr, &parameter, Float32(value), 0);
    if (status != noErr)
        std::printf("AUParameterSet: error: %d\n", int(status));
}

double ZvShell_AU_GUI::getParameterValue(std::uint32_t id)
{
    AudioUnitParameterValue value = 0.0f;
    // Nothing is converted back here, so for a logarithmic parameter the result cannot be passed
    // straight to setParameterValue, which expects plug-in units. A failed read gives 0.
    AudioUnitGetParameter(audioUnit, id, kAudioUnitScope_Global, 0, &value);
    return double(value);
}

void ZvShell_AU_GUI::beginParameterGesture(std::uint32_t id)
{
    const AudioUnitEvent event = eventFor(kAudioUnitEvent_BeginParameterChangeGesture, id);
    // With no sending listener named, the event goes to every listener registered for it, this
    // editor's own included.
    AUEventListenerNotify(nullptr, nullptr, &event);
}

void ZvShell_AU_GUI::endParameterGesture(std::uint32_t id)
{
    const AudioUnitEvent event = eventFor(kAudioUnitEvent_EndParameterChangeGesture, id);
    AUEventListenerNotify(nullptr, nullptr, &event);
}
