#pragma once

// The content of every format's editor window: the header bar above a holder with the plug-in's own editor.
// It is the editor's host (bounds, tooltip switch, editor-side changes), owns the editor and the shell's
// parameter controller, sizes the host window through its glue, and on a 30 Hz tick updates the meters and
// makes a new editor when the shell has replaced its plug-in. On screen the tick follows the window's display
// frames (the frame at or just before each 30 Hz step) and also drains the editor's parameter handler, so it
// shares the frames' wake-ups instead of waking the message thread on its own; off screen a timer ticks.
//
// Threads: message thread only.

#include "shells/gui/ZvFrameTickGate.h"
#include "shells/gui/ZvMissingResourcesNotice.h"
#include "shells/gui/ZvPlugInUIHolder.h"
#include "shells/gui/ZvPlugInUIHost.h"
#include "shells/gui/ZvShellViewHeaderSlot.h"
#include "widgets/base/ZvCachingComponentInterface.h"
#include "widgets/style/ZvLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZvShell_GUI;
class ZvShellParameterController;

// The window-layer switches read from the plug-ins settings at each view's construction.
struct ZvWindowLayerFlags
{
    bool useLayer = true;
    bool useAsync = false;
    bool useBackingImages = true;
};
// Message thread: the process-wide switches.
ZvWindowLayerFlags& windowLayerFlags();

class ZvShell_ViewComponent : public juce::Component,
                              private juce::Timer,
                              public ZvCachingComponentInterface,
                              public ZvPlugInUIHost
{
public:
    // Message thread: builds the view for `glue` (not owned) and makes the plug-in's editor at once.
    explicit ZvShell_ViewComponent(ZvShell_GUI* glue);
    // Message thread: ends open gestures, deletes the editor and the controller.
    ~ZvShell_ViewComponent() override;

    // Message thread: makes the glue's plug-in's editor and shows it; nullptr when there is none.
    virtual IZvPlugInUI* createPlugInUI();
    virtual void reservedOperation() {}
    // Message thread: the AAX host's timer hook; nothing.
    virtual int timerWakeup() { return 0; }
    // Message thread: the host's highlight request for a control (four-character id text).
    virtual void setControlHighlightInfo(const char* parameterIdText, bool on, int colourCode);

    void setPlugInUI(IZvPlugInUI* editor, void* context, bool flag) override;
    void removePlugInUI() override;
    bool setUIBounds(const ZvUIRect& bounds) override;
    void notifyUIFlag(bool on) override;
    void parameterChangedByUI(int index, double value) override;
    void setLeftInset(std::int32_t width) override;

    // Message thread: asks the host window for the view's full size; true when no function is installed.
    bool updateHostContainerSize();
    // Message thread: the gestures still open are ended (a removed window, a closing editor).
    void endOpenGestures();

    ZvShell_GUI* getGlue() const { return glue; }
    ZvShellParameterController* getParameterController() const { return controller.get(); }
    ZvPlugInUIHolder& getHolder() { return holder; }
    // The missing-folder notice, null while the folder is there.
    ZvMissingResourcesNotice* getMissingResourcesNotice() const { return missingResources.get(); }
    ZvShellViewHeaderSlot& getHeader() { return *header; }
    const ZvUIRect& getUIBounds() const { return uiBounds; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

private:
    // The timer ticks, or while display frames tick it watches that they still come.
    void timerCallback() override;
    void displayFrame();
    void followFrames(bool on);
    // The 30 Hz tick: a new editor when the plug-in changed, the parameter values waiting, the meters.
    void tick();
    void relayout();

    std::unique_ptr<ZvShellViewHeaderSlot> header;
    ZvShadower shadower{0};
    std::function<bool()> resizeHostContainer;
    std::function<void(bool)> tooltipSwitch;
    ZvPlugInUIHolder holder;
    ZvUIRect uiBounds{};
    std::int32_t leftInset = 0;
    bool placingChildren = false;
    ZvShell_GUI* glue;
    std::unique_ptr<ZvShellParameterController> controller;
    std::unique_ptr<IZvPlugInUI> ownedEditor;
    // Shown over the lower edge while the module's image folder is missing.
    std::unique_ptr<ZvMissingResourcesNotice> missingResources;
    bool framesTick = false;
    // A frame this close before a 30 Hz step takes it: less than half of a 100 Hz display's frame.
    ZvFrameTickGate frameTicks{1000.0 / 30.0, 4.0};
    double lastFrameMs = 0.0;
    // Last, so that it goes first.
    juce::VBlankAttachment frames;
};
