/*
 * Joins the host's window calls to one view that the glue creates and owns. Whichever of getRect
 * and open comes first has the glue build the view; close takes it off the desktop without
 * deleting it, so a later open shows the same one. Size requests run the other way:
 * placeChildWindow asks the host at once and leaves the editor's own window to idle.
 */
#include "shells/vst2/ZvShellVSTEffectEditor.h"

#include "core/framework/IVekPlugIn.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/gui/ZvX11Connection.h"
#include "shells/gui/ZvX11WindowResources.h"
#include "shells/vst2/ZvShellVSTEffectBase.h"
#include "shells/vst2/ZvShell_VST_GUI.h"

ZvShellVSTEffectEditor::ZvShellVSTEffectEditor(ZvShellVSTEffectBase* owner)
    : ZvVst2Editor(owner), shell(owner), glue(std::make_unique<ZvShell_VST_GUI>(this, owner))
{
}

ZvShellVSTEffectEditor::~ZvShellVSTEffectEditor()
{
    // Must come before the glue goes, since close still works on the view that the glue deletes.
    if (isOpen())
        close();
    // One owner: the glue deletes the view.
    glue.reset();
}

ZvShell_ViewComponent* ZvShellVSTEffectEditor::getView() const { return glue->getViewComponent(); }

bool ZvShellVSTEffectEditor::getRect(Zv::Vst2::Rect** rect)
{
    if (rect == nullptr)
        return false;
    ZvShell_ViewComponent* view = getView();
    if (view == nullptr)
        view = glue->createViewComponent();
    if (view == nullptr)
    {
        *rect = nullptr;
        return false;
    }
    // The order is top, left, bottom, right, so height precedes width: a view 600 wide and 400
    // high gives {0, 0, 400, 600}. The 16-bit fields hold sides up to 32767.
    rectangle = {0, 0, std::int16_t(view->getHeight()), std::int16_t(view->getWidth())};
    lastWidth = view->getWidth();
    lastHeight = view->getHeight();
    *rect = &rectangle;
    return true;
}

bool ZvShellVSTEffectEditor::open(void* parent)
{
    if (parent == nullptr)
        return false;
    systemWindow = parent;
    ZvShell_ViewComponent* view = getView();
    if (view == nullptr)
        view = glue->createViewComponent();
    view->setTopLeftPosition(0, 0);
    ZvX11Connection::prepareToolkitDisplay();
    // Style flags of 0 ask for no title bar or border; passing the parent makes the window its
    // child instead of a top-level one.
    view->addToDesktop(0, parent);
    view->setVisible(true);
    return true;
}

void ZvShellVSTEffectEditor::close()
{
    if (ZvShell_ViewComponent* view = getView())
    {
        // A drag cut short by the closing window still ends toward the host.
        view->endOpenGestures();
        removeFromDesktopFreeingColormap(*view);
    }
    systemWindow = nullptr;
}

void ZvShellVSTEffectEditor::idle()
{
    ZvShell_ViewComponent* view = getView();
    if (!resizePending || view == nullptr)
        return;
    // Without a peer the view has no window to place, so the request stays pending and a later
    // idle call tries again.
    if (auto* peer = view->getPeer())
    {
        peer->setBounds(view->getBounds(), false);
        resizePending = false;
    }
}

void ZvShellVSTEffectEditor::placeChildWindow(int width, int height)
{
    if (getView() != nullptr)
    {
        // A host that refuses keeps its window; the editor's own window still takes the new size at idle.
        shell->sizeWindow(width, height);
        resizePending = true;
    }
    lastWidth = width;
    lastHeight = height;
}

void ZvShellVSTEffectEditor::parameterChangedByHost(int index)
{
    IVekPlugIn* plugIn = shell->getPlugIn();
    if (plugIn != nullptr && index >= 0 && index < plugIn->getNumParameters())
        glue->parameterChangedByHost(plugIn->getParameterId(index), plugIn->getParameterValue(index));
}
