/*
 * Tracks a plug-in view through its life in a host window: frame set, attached, removed,
 * destroyed. A non-null systemWindow is the sole mark of being attached. Attaching and removing
 * both run the subclass hook first and then tell the controller, each in its own guarded call, so
 * the outcome of one step can be judged apart from the other.
 */
#include "platform/vst3/ZvVst3EditorView.h"

#include "platform/vst3/ZvVst3SingleComponentEffect.h"

#include <cstring>

namespace Steinberg::Vst
{
EditorView::EditorView(SingleComponentEffect* owner, const ViewRect* size) : controller(owner)
{
    if (size != nullptr)
        rect = *size;
    // Paired with the release in the destructor, so the controller outlives the view.
    if (controller != nullptr)
        controller->addRef();
}

EditorView::~EditorView()
{
    // Covers a view destroyed without removed(). The controller is told before its reference is
    // dropped; removedFromParent is not run, since the subclass part is already gone.
    if (systemWindow != nullptr && controller != nullptr)
        guardedHostCall([&] {
            controller->editorRemoved(this);
            return tresult(kResultOk);
        });
    if (plugFrame != nullptr)
        plugFrame->release();
    if (controller != nullptr)
        controller->release();
}

tresult PLUGIN_API EditorView::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr || iid == nullptr)
        return kInvalidArgument;
    ZV_VST3_QUERY_INTERFACE(iid, obj, IPlugView, IPlugView)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API EditorView::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API EditorView::attached(void* parent, FIDString type)
{
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    // Stored before the hook runs, because the hook may ask getSystemWindow for the parent. If the
    // hook fails, it is cleared again and the controller hears nothing.
    systemWindow = parent;
    const tresult result = guardedHostCall([&] {
        attachedToParent();
        return tresult(kResultOk);
    });
    if (result != kResultOk)
    {
        systemWindow = nullptr;
        return kResultFalse;
    }
    // A failure here is returned to the host, but the view stays attached.
    return guardedHostCall([&] {
        if (controller != nullptr)
            controller->editorAttached(this);
        return tresult(kResultOk);
    });
}

tresult PLUGIN_API EditorView::removed()
{
    if (systemWindow == nullptr)
        return kResultFalse;
    const tresult result = guardedHostCall([&] {
        removedFromParent();
        return tresult(kResultOk);
    });
    // Cleared even when the hook failed, and before the controller is told, so isAttached is
    // already false inside editorRemoved.
    systemWindow = nullptr;
    const tresult told = guardedHostCall([&] {
        if (controller != nullptr)
            controller->editorRemoved(this);
        return tresult(kResultOk);
    });
    // The hook's failure takes precedence over the controller's.
    return result != kResultOk ? result : told;
}

tresult PLUGIN_API EditorView::onWheel(float) { return kResultFalse; }

tresult PLUGIN_API EditorView::onKeyDown(char16, int16, int16) { return kResultFalse; }

tresult PLUGIN_API EditorView::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult PLUGIN_API EditorView::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

tresult PLUGIN_API EditorView::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    // Only the stored rectangle changes; a subclass that has a window must resize it in its own
    // override.
    rect = *newSize;
    return kResultOk;
}

tresult PLUGIN_API EditorView::onFocus(TBool) { return kResultFalse; }

tresult PLUGIN_API EditorView::setFrame(IPlugFrame* frame)
{
    if (frame == plugFrame)
        return kResultOk;
    // The new frame is referenced before the old one is released, so the release cannot take the
    // new one down with it.
    if (frame != nullptr)
        frame->addRef();
    if (plugFrame != nullptr)
        plugFrame->release();
    plugFrame = frame;
    return kResultOk;
}

tresult PLUGIN_API EditorView::canResize() { return kResultFalse; }

tresult PLUGIN_API EditorView::checkSizeConstraint(ViewRect*) { return kResultFalse; }

IPtr<Linux::IRunLoop> EditorView::getRunLoop() const
{
    Linux::IRunLoop* loop = nullptr;
    if (plugFrame == nullptr
        || plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk)
        return nullptr;
    // queryInterface already added a reference; owned takes it over without adding another, and
    // the returned pointer releases it.
    return owned(loop);
}
}
