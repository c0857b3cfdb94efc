/*
 * Keeps the view's desktop peer in step with the native window the resolver reports: a repeated
 * call with the same window only repositions the view, and a new one moves the peer.
 */
#include "mac/cocoa/ZvCocoaHostedShellView.h"

#include "mac/au/ZvShell_AU_GUI.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/gui/ZvX11WindowResources.h"

ZvCocoaHostedShellView::ZvCocoaHostedShellView(ZvShell_AU_GUI& owner, ParentResolver parentResolver)
    : glue(owner), resolver(std::move(parentResolver)), view(std::make_unique<ZvShell_ViewComponent>(&owner))
{
    glue.setViewComponent(view.get());
}

ZvCocoaHostedShellView::~ZvCocoaHostedShellView()
{
    // The glue may have been given another view since, and that one must stay.
    if (glue.getViewComponent() == view.get())
        glue.setViewComponent(nullptr);
    view->endOpenGestures();
    if (view->isOnDesktop())
        removeFromDesktopFreeingColormap(*view);
    view.reset();
}

void ZvCocoaHostedShellView::addToNativeParent(void* nativeParent)
{
    const NativeParent parent = resolver ? resolver(nativeParent) : NativeParent{};
    // A peer cannot stay under its old window, and the test further down would skip addToDesktop
    // for a view still on the desktop.
    if (parent.handle != attachedTo && view->isOnDesktop())
        removeFromDesktopFreeingColormap(*view);
    attachedTo = parent.handle;
    view->setTopLeftPosition(parent.x, parent.y);
    if (parent.handle == nullptr)
        return;
    if (!view->isOnDesktop())
        view->addToDesktop(0, parent.handle);
    view->setVisible(true);
}

void ZvCocoaHostedShellView::updateHostContainerSize() { view->updateHostContainerSize(); }
