#pragma once

// The AAX editor object: the shell's view with the plug-in's editor, placed in the host's window (an X11
// window id in a container of type 3), with the host's size, timer, parameter and highlight notices passed
// to the editor and the editor's questions and edits answered through the instance's data model object.
// All AAX editors of the module share one tooltip window.
//
// Threads: every operation runs on the host's user-interface thread, which is the toolkit's message thread
// (the data model object made the toolkit there); nothing runs on the audio thread.

#include "platform/aax/AAX_CEffectGUI.h"
#include "shells/gui/ZvShell_GUI.h"

class ZvShell_EffectParameters;

class ZvShell_AAX_GUI final : public AAX_CEffectGUI, public ZvShell_GUI
{
public:
    // Factory registered with the description: a new editor object (the first one makes the shared tooltip
    // window), nullptr when it cannot be made.
    static AAX_CEffectGUI* Create();
    // Ends the gestures still open and deletes the view while the host is still reachable; the last editor
    // deletes the shared tooltip window.
    ~ZvShell_AAX_GUI() override;

    // Gestures still open end toward the host while it is still known; then the base forgets it.
    AAX_Result Uninitialize() override;
    // 'AXws' (data: a point, vertical first) offers the view a host window size; every notice is written to
    // standard output. Always 0.
    AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) override;
    // The view's size, vertical = height; -20004 without a view.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // The view's timer hook, then what waits in the toolkit's queue (no Linux host runs the module's loop).
    AAX_Result TimerWakeup() override;
    // The shown editor hears of the plug-in's current value of the id.
    AAX_Result ParameterUpdated(AAX_CParamID id) override;
    AAX_Result SetControlHighlightInfo(AAX_CParamID id, AAX_CBoolean on, AAX_EHighlightColor colour) override;

    void updateCoefficients() override;
    IVekPlugIn* getPlugIn() override;
    bool setViewContainerSize(int height, int width) override;
    void setTooltipsEnabled(bool on) override;
    double getSampleRate() override;
    double getTempo() override;
    int getNumInputChannels() override;
    int getNumOutputChannels() override;
    bool handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event) override;
    void setParameterValue(std::uint32_t parameterId, double value) override;
    // AAX hosts report changes through ParameterUpdated: nothing.
    void parameterChangedByHost(std::uint32_t, double) override {}
    double getParameterValue(std::uint32_t parameterId) override;
    void beginParameterGesture(std::uint32_t parameterId) override;
    void endParameterGesture(std::uint32_t parameterId) override;

protected:
    void CreateViewContents() override;
    // A container of type 3 with a window: the view joins the desktop as a child of that window.
    void CreateViewContainer() override;
    // The view leaves the desktop; a drag cut short still ends toward the host.
    void DeleteViewContainer() override;

private:
    ZvShell_AAX_GUI();
    ZvShell_EffectParameters* effect() const;
};
