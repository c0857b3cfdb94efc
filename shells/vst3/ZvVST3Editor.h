#pragma once

// The VST3 editor view: shows the shell's view (header and the plug-in's editor) as a child of the host's X11
// window, negotiates sizes with the host's frame in both directions, finds the parameter under a point for
// the host and offers right clicks on controls to the host's context menu. It is also the view's editor glue.
//
// Threads: every host call runs on the host's UI thread under the module's UI lock. With a host run loop
// (offered by the frame or the host context) that thread is the toolkit's message thread; the editor never
// runs on the audio thread and never waits for it.

#include "platform/vst3/ZvVst3Platform.h"
#include "shells/gui/ZvShell_GUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class ZvShellVST3;
class ZvShell_ViewComponent;
class ZvVst3HostRunLoop;

class ZvVST3Editor final : public Steinberg::Vst::EditorView,
                           public Steinberg::IPlugViewContentScaleSupport,
                           public Steinberg::Vst::IParameterFinder,
                           public ZvShell_GUI,
                           private juce::Timer
{
public:
    // Host's UI thread: a view on `shell` (referenced once more) for the name "editor", else nullptr.
    static ZvVST3Editor* create(ZvShellVST3* shell, Steinberg::FIDString name);
    // Any thread: the message loop soon makes the toolkit's connection and desktop, as a first open would
    // (without an XSETTINGS manager the desktop runs gsettings and waits for it). Nothing without an X server.
    static void prepareDesktop();
    // Message loop: makes `shell`'s editor as an open would, paints its first frame and keeps it with a hidden
    // window that has its picture at the view's size, for the next open; the editor itself goes. Nothing when a
    // window is kept already or without an X server.
    static void prepareAhead(ZvShellVST3* shell);

    ZV_VST3_OBJECT_METHODS(ZvVST3Editor, EditorView)
    ZV_VST3_REFCOUNT_METHODS(EditorView)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    // Creates the content when there is none; (0, 0, width, height) of the shown view, whatever size the
    // host gave the native window meanwhile.
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // The host's rectangle; within 2 pixels of the size last asked for, the asked size is kept.
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    // Keeps the frame; the frame's run loop (else the host context's) serves the toolkit at a shown view's
    // pace from here (or a later attached) until removed, the next frame or the view's end.
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;
    // The host id of the parameter whose control is at (x, y).
    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 x, Steinberg::int32 y,
                                                Steinberg::Vst::ParamID& resultTag) override;

    // ZvShell_GUI: the glue toward the shell and the host.
    IVekPlugIn* getPlugIn() override;
    bool setViewContainerSize(int height, int width) override;
    void setTooltipsEnabled(bool on) override;
    double getSampleRate() override;
    double getTempo() override;
    int getNumInputChannels() override;
    int getNumOutputChannels() override;
    bool handleParameterMouseDown(std::uint32_t parameterId, const juce::MouseEvent& event) override;
    void setParameterValue(std::uint32_t parameterId, double value) override;
    void parameterChangedByHost(std::uint32_t parameterId, double value) override;
    double getParameterValue(std::uint32_t parameterId) override;
    void beginParameterGesture(std::uint32_t parameterId) override;
    void endParameterGesture(std::uint32_t parameterId) override;

    // The size last asked of the frame, and the content (null until first needed); for tests.
    const Steinberg::ViewRect& getRequestedSize() const { return requestedSize; }
    juce::Component* getContent() const;
    // The picture the window shows until its own first paint since the last attach, or null; for tests.
    juce::Component* getFirstFrame() const;

    class ContentWrapperComponent;

private:
    explicit ZvVST3Editor(ZvShellVST3* shell);
    ~ZvVST3Editor() override;

    void timerCallback() override;
    ContentWrapperComponent* ensureWrapper();
    void attachFrameRunLoop();
    void releaseFrameRunLoop();

    Steinberg::ViewRect requestedSize{};
    ZvShellVST3* shell;
    std::unique_ptr<ContentWrapperComponent> wrapper;
    // The host's run loop while it serves the toolkit for this editor.
    ZvVst3HostRunLoop* frameRunLoop = nullptr;
    bool askingFrame = false;
    // Host ids of open gestures, so that their ends reach the host even after the plug-in went.
    std::map<std::uint32_t, Steinberg::Vst::ParamID> gestureHostIds;
};
