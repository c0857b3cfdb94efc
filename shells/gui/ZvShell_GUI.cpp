/*
 * Keeps the current view together with a flag that decides who deletes it.
 */
#include "shells/gui/ZvShell_GUI.h"

#include "shells/gui/ZvShell_ViewComponent.h"

ZvShell_GUI::~ZvShell_GUI()
{
    if (ownsView)
        delete viewComponent;
}

ZvShell_ViewComponent* ZvShell_GUI::createViewComponent()
{
    auto* view = new ZvShell_ViewComponent(this);
    if (ownsView)
        delete viewComponent;
    viewComponent = view;
    ownsView = true;
    return view;
}

void ZvShell_GUI::setViewComponent(ZvShell_ViewComponent* view)
{
    // Passing the view already owned does not delete it: ownership simply moves to the caller.
    if (ownsView && view != viewComponent)
        delete viewComponent;
    viewComponent = view;
    ownsView = false;
}

bool ZvShell_GUI::handleParameterMouseDown(std::uint32_t, const juce::MouseEvent&) { return false; }
