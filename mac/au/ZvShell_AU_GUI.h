#pragma once

// The Audio Unit form of the shell's editor glue (ZvShell_GUI): finds the plug-in through the unit's private property
// 'Zvpn', sends editor edits to the host as parameter sets (logarithmic-taper values as 0 to 1), posts edit
// gestures as events, keeps one event listener on the unit's parameters, and owns the tooltip window that
// every Audio Unit editor of the process shares (made by the first, deleted with the last).
//
// Threads: the host's main thread only (the editor count and the tooltip window are plain globals).

#include "platform/au/ZvAuPlatform.h"
#include "shells/gui/ZvShell_GUI.h"

#include <cstdint>

class IVekPlugIn;
class IZvAuHostView;
namespace juce
{
class TooltipWindow;
}

class ZvShell_AU_GUI : public ZvShell_GUI
{
public:
    // Main thread: the first editor of the process initialises the toolkit and makes the shared tooltip window.
    ZvShell_AU_GUI(IZvAuHostView* view, AudioUnit audioUnit);
    // Main thread: an owned view goes first (its gestures still reach the host), then the listener; the last
    // editor deletes the shared tooltip window.
    ~ZvShell_AU_GUI() override;

    // Main thread: the unit's plug-in, nullptr when the unit does not answer 'Zvpn'.
    IVekPlugIn* getPlugIn() override;
    // Main thread: the view's frame becomes width x height (the arguments come height first); true.
    bool setViewContainerSize(int height, int width) override;
    // Main thread: tips after 0 ms when on, 100000 ms when off.
    void setTooltipsEnabled(bool on) override;
    double getSampleRate() override;
    // Main thread: 120, whatever the host's tempo.
    double getTempo() override { return 120.0; }
    int getNumInputChannels() override;
    int getNumOutputChannels() override;
    // Main thread: an edit in the plug-in's units, sent to the host as a parameter set.
    void setParameterValue(std::uint32_t id, double value) override;
    // Main thread: nothing; the editor hears of host changes from the plug-in.
    void parameterChangedByHost(std::uint32_t, double) override {}
    // Main thread: the host-facing value (0 to 1 for logarithmic-taper parameters).
    double getParameterValue(std::uint32_t id) override;
    // Main thread: posted to the host as gesture events.
    void beginParameterGesture(std::uint32_t id) override;
    void endParameterGesture(std::uint32_t id) override;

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
