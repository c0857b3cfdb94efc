#pragma once

// The Audio Unit form of the shell's editor glue: finds the plug-in through the unit's private property
// 'Zvpn', sends editor edits to the host as parameter sets (logarithmic-taper values as 0 to 1), posts edit
// gestures as events, keeps one event listener on the unit's parameters, and owns the tooltip window that
// every Audio Unit editor of the process shares (made by the first, deleted with the last).
//
// Threads: the host's main thread only (the editor count and the tooltip window are plain globals).

#include "platform/au/ZvAuPlatform.h"

#include <cstdint>

class IVekPlugIn;
class IZvAuHostView;
namespace juce
{
class TooltipWindow;
}

class ZvShell_AU_GUI
{
public:
    ZvShell_AU_GUI(IZvAuHostView* view, AudioUnit audioUnit);
    virtual ~ZvShell_AU_GUI();
    ZvShell_AU_GUI(const ZvShell_AU_GUI&) = delete;
    ZvShell_AU_GUI& operator=(const ZvShell_AU_GUI&) = delete;

    // Main thread: the unit's plug-in, nullptr when the unit does not answer 'Zvpn'.
    virtual IVekPlugIn* getPlugIn();
    // Main thread: the view's frame becomes width x height (the arguments come height first); true.
    virtual bool setViewContainerSize(std::int32_t height, std::int32_t width);
    // Main thread: tips after 0 ms when on, 100000 ms when off.
    virtual void setTooltipsEnabled(bool on);
    virtual double getSampleRate();
    // Main thread: 120, whatever the host's tempo.
    virtual double getTempo() { return 120.0; }
    virtual int getNumInputChannels();
    virtual int getNumOutputChannels();
    // Main thread: an edit in the plug-in's units, sent to the host as a parameter set.
    virtual void setParameterValue(std::uint32_t id, double value);
    virtual void parameterChangedByHost(std::uint32_t id, double value) { (void)id; (void)value; }
    // Main thread: the host-facing value (0 to 1 for logarithmic-taper parameters).
    virtual double getParameterValue(std::uint32_t id);
    virtual void beginParameterGesture(std::uint32_t id);
    virtual void endParameterGesture(std::uint32_t id);

    AUEventListenerRef getEventListener() const { return eventListener; }
    // Main thread: the shared tooltip window (nullptr without an editor) and the number of editors.
    static juce::TooltipWindow* getSharedTooltipWindow();
    static int getEditorCount();

private:
    static void listenerCallback(void* userData, void* object, const AudioUnitEvent* event, UInt64 hostTime,
                                 AudioUnitParameterValue value);
    void createListener();
    AudioUnitEvent eventFor(UInt32 type, std::uint32_t id) const;
    int channelsOf(AudioUnitScope scope);

    IZvAuHostView* view;
    AudioUnit audioUnit;
    AUEventListenerRef eventListener = nullptr;
};
