#pragma once

#include "platform/vst3/ZvVst3Object.h"

#include <pluginterfaces/base/smartpointer.h>

namespace Steinberg::Vst
{
class SingleComponentEffect;

// Base of a plug-in editor view (IPlugView). Holds its controller with one reference, the view rectangle,
// the host's parent window while attached and the host's IPlugFrame. Creates no window and touches no
// display itself. Host's user-interface thread.
class EditorView : public FObject, public IPlugView
{
public:
    // `controller` may be null (a view without controller); `size` null gives an empty rectangle.
    explicit EditorView(SingleComponentEffect* controller, const ViewRect* size = nullptr);
    ~EditorView() override;

    ZV_VST3_OBJECT_METHODS(EditorView, FObject)
    ZV_VST3_REFCOUNT_METHODS(FObject)
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;

    // Accepts "X11EmbedWindowID", the window type of Linux hosts.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    // Null parent or an unsupported type: kResultFalse. Otherwise keeps the parent, runs attachedToParent
    // and tells the controller.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    // Runs removedFromParent, forgets the parent and tells the controller; kResultFalse when not attached.
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API getSize(ViewRect* size) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool state) override;
    // Keeps the frame with a reference (releasing the previous one); null lets it go.
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override;
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override;

    SingleComponentEffect* getController() const { return controller; }
    const ViewRect& getRect() const { return rect; }
    void setRect(const ViewRect& newRect) { rect = newRect; }
    void* getSystemWindow() const { return systemWindow; }
    bool isAttached() const { return systemWindow != nullptr; }
    IPlugFrame* getFrame() const { return plugFrame; }
    // The host's run loop for timers and file-descriptor events, asked of the frame; null without one.
    IPtr<Linux::IRunLoop> getRunLoop() const;

protected:
    // Hooks for the subclass's window work: after the parent is stored, before it is forgotten.
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

private:
    SingleComponentEffect* controller;
    ViewRect rect{};
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr;
};
}
