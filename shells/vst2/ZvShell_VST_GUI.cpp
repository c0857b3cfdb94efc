/*
 * Translates between a view that names parameters by id and works in plain values, and a shell
 * that takes an index and normalized values. An edit runs as begin, any number of value changes,
 * then end, with gestureIndices remembering each open gesture in between. Changes from the host
 * arrive through the editor and go on to the view's UI, while size requests leave through the
 * editor.
 */
#include "shells/vst2/ZvShell_VST_GUI.h"

#include "core/framework/IVekPlugIn.h"
#include "shells/gui/ZvSharedTooltipWindow.h"
#include "shells/gui/ZvShell_ViewComponent.h"
#include "shells/vst2/ZvShellVSTEffectBase.h"
#include "shells/vst2/ZvShellVSTEffectEditor.h"

#include <juce_events/juce_events.h>

ZvShell_VST_GUI::ZvShell_VST_GUI(ZvShellVSTEffectEditor* owner, ZvShellVSTEffectBase* effect)
    : editor(owner), shell(effect)
{
}

ZvShell_ViewComponent* ZvShell_VST_GUI::createViewComponent()
{
    // The tooltip window comes with the first view, so instances made by a scanning host stay light.
    if (!usesTooltipWindow)
    {
        // JUCE windows need the message manager, so it has to exist before the tooltip window is
        // acquired.
        juce::MessageManager::getInstance();
        ZvSharedTooltipWindow::forVst2().acquire();
        // Keeps it to one acquire per instance, however many views are created, to match the
        // single release in the destructor.
        usesTooltipWindow = true;
    }
    return ZvShell_GUI::createViewComponent();
}

ZvShell_VST_GUI::~ZvShell_VST_GUI()
{
    // The view goes here (its gestures end toward the host), not in the base, so the shell is still asked.
    if (ZvShell_ViewComponent* view = getViewComponent(); view != nullptr && ownsViewComponent())
    {
        view->endOpenGestures();
        setViewComponent(nullptr);
    }
    // An instance that never created a view acquired nothing, so it must not release a share that
    // others hold.
    if (usesTooltipWindow)
        ZvSharedTooltipWindow::forVst2().release();
}

IVekPlugIn* ZvShell_VST_GUI::getPlugIn() { return shell->getPlugIn(); }

bool ZvShell_VST_GUI::setViewContainerSize(int height, int width)
{
    // The arguments swap places here: this call takes height first, the editor takes width first.
    editor->placeChildWindow(width, height);
    return true;
}

void ZvShell_VST_GUI::setTooltipsEnabled(bool on) { ZvSharedTooltipWindow::forVst2().setEnabled(on); }

double ZvShell_VST_GUI::getSampleRate() { return shell->getHostSampleRate(); }

double ZvShell_VST_GUI::getTempo() { return shell->queryHostTime(); }

int ZvShell_VST_GUI::getNumInputChannels() { return shell->getInputChannels(); }

int ZvShell_VST_GUI::getNumOutputChannels() { return shell->getOutputChannels(); }

void ZvShell_VST_GUI::setParameterValue(std::uint32_t parameterId, double value)
{
    const int index = shell->parameterIndexOfId(parameterId);
    if (index < 0)
        return;
    shell->setParameterAutomated(index, shell->plainToNormalized(index, float(value)));
}

// The passed value is ignored; the view is given what the plug-in holds at the time of the call.
void ZvShell_VST_GUI::parameterChangedByHost(std::uint32_t parameterId, double)
{
    ZvShell_ViewComponent* view = getViewComponent();
    IVekPlugIn* plugIn = shell->getPlugIn();
    if (view == nullptr || plugIn == nullptr)
        return;
    if (IZvPlugInUI* shown = view->getPlugInUI())
    {
        const int index = plugIn->getParameterIndex(parameterId);
        shown->ParameterChanged(index, plugIn->getParameterValue(index));
    }
}

void ZvShell_VST_GUI::beginParameterGesture(std::uint32_t parameterId)
{
    const int index = shell->parameterIndexOfId(shell->storedIdToParameterId(parameterId));
    if (index < 0)
        return;
    // Remembered so that the end reaches the same index as the begin, without a second lookup that
    // could answer differently if the plug-in changed meanwhile.
    gestureIndices[parameterId] = index;
    shell->beginEdit(index);
}

void ZvShell_VST_GUI::endParameterGesture(std::uint32_t parameterId)
{
    const auto open = gestureIndices.find(parameterId);
    // An end without a begin, or a second end for the same id, tells the host nothing.
    if (open == gestureIndices.end())
        return;
    const std::int32_t index = open->second;
    gestureIndices.erase(open);
    shell->endEdit(index);
}
