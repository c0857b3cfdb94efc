#pragma once

// The per-format editor glue: what the shell's view asks of its format (plug-in, host rates, channel counts,
// host window size, tooltips, the host's context menu) and how edits reach the host (set, begin, end by
// four-character id). One glue per open editor; it may own the view it shows.
//
// Threads: every operation runs on the toolkit's message thread (the host's UI thread when the host serves
// the toolkit's loop); never on the audio thread.

#include <cstdint>

namespace juce
{
class MouseEvent;
}
class IVekPlugIn;
class ZvShell_ViewComponent;

class ZvShell_GUI
{
public:
    ZvShell_GUI() = default;
    ZvShell_GUI(const ZvShell_GUI&) = delete;
    ZvShell_GUI& operator=(const ZvShell_GUI&) = delete;
    // Message thread: deletes the view when it owns it.
    virtual ~ZvShell_GUI();

    // Message thread: a new view for this glue, kept and owned.
    virtual ZvShell_ViewComponent* createViewComponent();
    // Message thread: keeps `view` (owned by the caller; nullptr forgets); an owned previous view is deleted.
    virtual void setViewComponent(ZvShell_ViewComponent* view);
    // Message thread: nothing natively.
    virtual void updateCoefficients() {}
    // Message thread: the shell's current plug-in (not owned), or nullptr.
    virtual IVekPlugIn* getPlugIn() = 0;
    // Message thread: asks the host window to take this size (height first); true when asked.
    virtual bool setViewContainerSize(int height, int width) = 0;
    // Message thread: tooltips of this format's editors on or off.
    virtual void setTooltipsEnabled(bool on) = 0;
    // Message thread.
    virtual double getSampleRate() = 0;
    virtual double getTempo() = 0;
    virtual int getNumInputChannels() = 0;
    virtual int getNumOutputChannels() = 0;
    // Message thread: offers a click on a control to the host; true when the host took it.
    virtual bool handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event);
    // Message thread: a plain value toward the host and the plug-in.
    virtual void setParameterValue(std::uint32_t parameterId, double value) = 0;
    // Message thread: the host changed a parameter; the shown editor follows.
    virtual void parameterChangedByHost(std::uint32_t parameterId, double value) = 0;
    virtual double getParameterValue(std::uint32_t parameterId) = 0;
    // Message thread: the begin and end of a gesture toward the host; each begin gets exactly one end.
    virtual void beginParameterGesture(std::uint32_t) {}
    virtual void endParameterGesture(std::uint32_t) {}

    // Message thread: the view shown (owned or not), or nullptr.
    ZvShell_ViewComponent* getViewComponent() const { return viewComponent; }
    bool ownsViewComponent() const { return ownsView; }

private:
    ZvShell_ViewComponent* viewComponent = nullptr;
    bool ownsView = false;
};
